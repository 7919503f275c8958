// Everything the core holds, in one object per subsystem, owned by the one core object. A reset
// destroys the world and builds a new one, so nothing a subsystem keeps can outlive it: state
// added to a subsystem's State is reset with no list to add it to. A subsystem's sources reach
// their own state through S(); the others' through those subsystems' functions.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/gdi/state.h"
#include "platform/core/kernel/state.h"
#include "platform/core/module.h"
#include "platform/core/registry/state.h"
#include "platform/core/user/state.h"

namespace win32::core {

class Backend;

// Destroyed last member first, the windows before the bitmaps their handles name; destroying calls
// no window procedure and tells no back end.
struct World {
    kernel::State kernel;
    module::State module;
    registry::State registry;
    gdi::State gdi;
    user::State user;
};

// Large pixel stores given back, kept for the next one of about their size (gdi/pixel_buffer.cpp).
struct KeptStores;
struct KeptStoresDeleter {
    void operator()(KeptStores* part) const;
};

// What outlives a reset, as a process outlives the state of its run: the back end that its owner
// attached, the count of handle generations (handles.h) and the pixel stores given back, which hold
// no pixels anyone can see. All the rest is the world.
struct Core {
    Backend* backend = nullptr;
    std::uint32_t lastHandleGeneration = 0;
    std::unique_ptr<KeptStores, KeptStoresDeleter> keptStores;
    std::unique_ptr<World> world = std::make_unique<World>();
};
extern Core g_core;

inline World& TheWorld() { return *g_core.world; }

// A part of a subsystem's state whose type only its own source knows, made there on first use.
template <class T, class Deleter>
T& MadeOnFirstUse(std::unique_ptr<T, Deleter>& part) {
    if (!part) part.reset(new T);
    return *part;
}

namespace kernel {
inline State& S() { return TheWorld().kernel; }
}
namespace module {
inline State& S() { return TheWorld().module; }
}
namespace registry {
inline State& S() { return TheWorld().registry; }
}
namespace gdi {
inline State& S() { return TheWorld().gdi; }
}
namespace user {
inline State& S() { return TheWorld().user; }
}

}  // namespace win32::core
