// What the rest of the core needs from the user subsystem.
#pragma once

namespace win32::core::user {

void Reset();

}  // namespace win32::core::user
