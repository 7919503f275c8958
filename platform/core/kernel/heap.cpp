#include <cstdlib>
#include <new>

#include "platform/core/world.h"
#include "platform/win32.h"

namespace win32::core::kernel {

ProcessHeap::~ProcessHeap() {
    for (void* block : blocks) std::free(block);
}

}  // namespace win32::core::kernel

namespace win32 {

namespace {

// A 32-bit process never had more address space than this; a request beyond it is a bad number.
constexpr SIZE_T kMaxBlock = SIZE_T{1} << 31;

core::kernel::ProcessHeap& Heap() { return core::kernel::S().heap; }

}  // namespace

HANDLE GetProcessHeap() { return &Heap(); }

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
    if (heap != &Heap() || bytes > kMaxBlock) return nullptr;
    SIZE_T size = bytes ? bytes : 1;  // a zero-byte block is still a distinct block
    void* block = (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, size) : std::malloc(size);
    if (!block) return nullptr;
    try {
        Heap().blocks.insert(block);
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
    return block;
}

BOOL HeapFree(HANDLE heap, DWORD /*flags*/, LPVOID memory) {
    if (heap != &Heap()) return FALSE;
    if (!memory) return TRUE;
    if (Heap().blocks.erase(memory) == 0) return FALSE;
    std::free(memory);
    return TRUE;
}

}  // namespace win32
