// What the rest of the core needs from the kernel subsystem.
#pragma once

namespace win32::core::kernel {

void Reset();

}  // namespace win32::core::kernel
