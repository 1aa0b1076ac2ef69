// Scratch arrays for work over large tables (ordering a million rows, say).
// A large block is mapped by itself with transparent huge pages asked for,
// so filling it costs a few hundred page faults rather than hundreds of
// thousands; smaller blocks come from the ordinary heap.  Use it for arrays
// that are made, filled and dropped within one operation.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace kiv {

// Bytes at least as aligned as operator new's; throws std::bad_alloc.
void* ScratchAlloc(std::size_t Bytes);
// Gives back a block of ScratchAlloc with the size it was asked for.
void ScratchFree(void* Block, std::size_t Bytes) noexcept;

// Asks for huge pages under the whole 2 MiB pages inside a large block that
// came from elsewhere (the storage of a big std::vector about to be filled
// once), for the same saving; smaller blocks are left alone.  Advice only.
void AdviseHugePages(void* Block, std::size_t Bytes) noexcept;

template <class T>
struct TScratchAllocator {
    using value_type = T;
    TScratchAllocator() = default;
    template <class U>
    TScratchAllocator(const TScratchAllocator<U>&) noexcept {}
    T* allocate(std::size_t N) {
        if (N > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(ScratchAlloc(N * sizeof(T)));
    }
    void deallocate(T* P, std::size_t N) noexcept { ScratchFree(P, N * sizeof(T)); }
    template <class U>
    bool operator==(const TScratchAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using TScratchVector = std::vector<T, TScratchAllocator<T>>;

}  // namespace kiv
