// What the rest of the core needs from the user subsystem.
#pragma once

#include "platform/core/backend.h"

namespace win32::core::user {

#include <cstdint>

// Deadline of the earliest timer on the virtual or real clock, or kNoDeadline.
std::uint64_t NextTimerDeadline();

void Reset();

}  // namespace win32::core::user
