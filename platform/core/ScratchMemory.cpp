// Scratch blocks: large ones mapped apart on 2 MiB boundaries with huge
// pages advised, the rest from the heap.
#include "platform/core/ScratchMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace kiv {

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;
// Below this a block is not worth a mapping of its own.
constexpr std::size_t MappedFrom = std::size_t{4} << 20;

std::size_t mappedSize(std::size_t Bytes) { return (Bytes + HugePage - 1) / HugePage * HugePage; }

}  // namespace

void* ScratchAlloc(std::size_t Bytes) {
    if (Bytes < MappedFrom) return ::operator new(Bytes == 0 ? 1 : Bytes);
    const std::size_t size = mappedSize(Bytes);
    if (size < Bytes || size > static_cast<std::size_t>(-1) - HugePage) throw std::bad_alloc();
    // One huge page more than needed, so the block can start on a boundary;
    // the unused head and tail go back at once.
    void* raw = mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t tail = aligned + size, end = start + size + HugePage;
    if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE);  // advice only: without it the block still works
#endif
    return block;
}

void AdviseHugePages(void* Block, std::size_t Bytes) noexcept {
    if (!Block || Bytes < MappedFrom) return;
    const auto start = reinterpret_cast<std::uintptr_t>(Block);
    const std::uintptr_t first = (start + HugePage - 1) / HugePage * HugePage;
    const std::uintptr_t last = (start + Bytes) / HugePage * HugePage;
#ifdef MADV_HUGEPAGE
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)first;
    (void)last;
#endif
}

void ScratchFree(void* Block, std::size_t Bytes) noexcept {
    if (!Block) return;
    if (Bytes < MappedFrom) {
        ::operator delete(Block);
        return;
    }
    munmap(Block, mappedSize(Bytes));
}

}  // namespace kiv
