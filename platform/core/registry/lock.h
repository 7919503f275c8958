// The store's write lock, which every instance takes on registry.reg.lock before it writes.
//
// It is the file's flock, as every instance has always taken it, asked for in turn: a writer takes
// a ticket (a number kept in the file) and waits for the writer before it to be done, so that
// writers are served in the order they came and one that writes back to back cannot starve the
// others. A wait goes on while the lock changes hands, and ends once one writer has held it for
// kLockWait meanwhile. That writer is taken for stuck (stopped or hung), and later writes of this
// process fail at once for as long as it holds the lock: a stuck instance costs one wait, while a
// lock that changed hands is waited for again.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace win32::core::registry {

inline constexpr std::chrono::milliseconds kLockWait{2000};

// The writer this process found stuck with the lock, if any.
struct LockWatch {
    std::optional<std::uint64_t> stuckHolder;
};

// Takes the lock on fd, the open lock file; it is held until fd is closed. 0, EWOULDBLOCK when
// one writer held it through kLockWait of the wait or the stuck writer still holds it, or another
// errno.
int TakeWriteLock(int fd, LockWatch& watch);

}  // namespace win32::core::registry
