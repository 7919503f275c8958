#include "platform/core/backend.h"
#include "platform/core/handles.h"
#include "platform/core/world.h"

namespace win32::core {

Core g_core;

void SetBackend(Backend* backend) { g_core.backend = backend; }
Backend* GetBackend() { return g_core.backend; }

std::uint32_t NewHandleGeneration() {
    if (++g_core.lastHandleGeneration == 0) ++g_core.lastHandleGeneration;
    return g_core.lastHandleGeneration;
}

// The old world goes before the new one is built: the two never hold memory, files or the fast
// path at once.
void ResetCoreState() {
    g_core.world.reset();
    g_core.world = std::make_unique<World>();
}

}  // namespace win32::core
