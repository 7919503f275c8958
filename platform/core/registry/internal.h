// What the rest of the core needs from the registry subsystem.
#pragma once

namespace win32::core::registry {

void Reset();

}  // namespace win32::core::registry
