// A few threads kept for the passes of a blit that are bound by memory bandwidth: one core's share
// of it is a fraction of what the machine has. The caller's thread takes parts too, and nothing
// runs on the others once a call returns, so to the program every call is single-threaded.
#pragma once

#include <cstdint>

namespace win32::core {

// How many parts a pass that reads and writes `bytes` in all is worth splitting into: 1, to run on
// the calling thread alone, when waking the others would cost more than they save.
int PartsFor(std::int64_t bytes);

// Calls run(context, k) for every k in [0, parts) and returns when all have returned. The calls
// may run at once on different threads, so each must write only what no other reads or writes.
void RunParts(int parts, void (*run)(const void* context, int part), const void* context);

template <class Part>
void RunParts(int parts, const Part& part) {
    if (parts <= 1) {
        part(0);
        return;
    }
    RunParts(parts, [](const void* c, int k) { (*static_cast<const Part*>(c))(k); }, &part);
}

}  // namespace win32::core
