// What the rest of the core needs from the user subsystem.
#pragma once

#include <cstdint>

#include "platform/core/backend.h"

namespace win32::core::user {

// Deadline of the earliest timer on the back end's clock, or kNoDeadline.
std::uint64_t NextTimerDeadline();

void Reset();

}  // namespace win32::core::user
