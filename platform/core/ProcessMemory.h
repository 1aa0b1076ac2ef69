// How much more memory the process can get: what the machine has available,
// less where the process's address space, its data or its control group are
// limited (each limit less what the process already uses there).  Readers of
// foreign data and of files take their limits from it, so that a size that
// input claims is refused before anything of that size is made.
#pragma once

#include <cstddef>

namespace kiv {

// The bytes the process can still take, read afresh at each call.
std::size_t ProcessMemoryRoom();

}  // namespace kiv
