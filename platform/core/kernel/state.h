// The kernel's part of the core's world: open files, searches and the process heap.
#pragma once

#include <unordered_set>

#include "platform/core/handles.h"
#include "platform/core/kernel/internal.h"

namespace win32::core::kernel {

// The blocks HeapAlloc handed out and HeapFree has not taken back, so that a double or foreign
// free fails instead of corrupting memory. Those left are freed when the heap goes.
struct ProcessHeap {
    ProcessHeap() = default;
    ProcessHeap(const ProcessHeap&) = delete;
    ProcessHeap& operator=(const ProcessHeap&) = delete;
    ~ProcessHeap();

    std::unordered_set<void*> blocks;
};

struct State {
    HandleTable<OpenFile, HandleKind::File> files;  // a file's descriptor is closed when it goes
    HandleTable<FindSearch, HandleKind::FindSearch> searches;
    ProcessHeap heap;
};

}  // namespace win32::core::kernel
