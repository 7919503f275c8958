#include "platform/core/backend.h"
#include "platform/core/gdi/internal.h"
#include "platform/core/kernel/internal.h"
#include "platform/core/module.h"
#include "platform/core/registry/internal.h"
#include "platform/core/user/internal.h"

namespace win32::core {

namespace {
Backend* g_backend = nullptr;
}

void SetBackend(Backend* backend) { g_backend = backend; }
Backend* GetBackend() { return g_backend; }

void ResetCoreState() {
    user::Reset();  // windows first: they hold DCs, bitmaps and menus
    gdi::Reset();
    registry::Reset();
    kernel::Reset();
    module::Reset();
}

}  // namespace win32::core
