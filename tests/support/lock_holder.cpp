/*
 * Forks a child that takes an exclusive lock and keeps it until the parent lets go, so a test can
 * meet a lock held by another process. Two pipes join the processes. Over the first the child
 * sends one byte, 1 for locked or 0 for failed, and the constructor blocks until it comes. The
 * second never carries data: closing its write end is what ends the child's wait.
 */
#include "tests/support/lock_holder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/core_inspection.h"

namespace support {

namespace {

bool Lock(int fd, LockHolder::Kind kind) {
    if (kind == LockHolder::Kind::WholeFile) return flock(fd, LOCK_EX) == 0;
    // Zeroing leaves l_len at 0, which stretches the range to the end of the file however far it
    // grows, and l_pid at 0, which OFD locks require.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLKW, &whole) == 0;
}

void Hold(int ready, int release) {
    char done = 1;
    if (write(ready, &done, 1) != 1) _exit(1);
    char ignored;
    // Returns 0 once no write end is open, so the child also ends if the parent dies.
    while (read(release, &ignored, 1) > 0) {
    }
}

// Holds the store's lock from inside a write, as a stopped or hung instance would.
void HoldSettingsWrite(const std::string& folder, int ready, int release) {
    namespace reg = win32::core::registry;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    win32::core::ResetCoreState();
    bool held = false;
    reg::UpdateHive([&](reg::Hive&) {
        held = true;
        Hold(ready, release);
        return reg::Change::None;
    });
    // The callback did not run, so nothing has been sent yet and the parent is still waiting for a
    // byte.
    if (!held) {
        char failed = 0;
        if (write(ready, &failed, 1) != 1) _exit(1);
    }
}

}  // namespace

LockHolder::LockHolder(const std::string& path, Kind kind) {
    int ready[2], release[2];
    if (pipe(ready) != 0) return;
    if (pipe(release) != 0) {
        close(ready[0]);
        close(ready[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        // Otherwise the child would keep its own release pipe open and the read in Hold would
        // never end.
        close(release[1]);
        if (kind == Kind::SettingsWrite) {
            HoldSettingsWrite(path, ready[1], release[0]);
            _exit(0);
        }
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        char failed = 0;
        if (fd >= 0 && Lock(fd, kind))
            Hold(ready[1], release[0]);
        else if (write(ready[1], &failed, 1) != 1)
            _exit(1);
        _exit(0);  // the pipe closed: the test lets go
    }
    // With the parent's copy closed, the read below returns 0 instead of blocking if the child
    // dies before it writes.
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char done = 0;
    held_ = pid_ > 0 && read(ready[0], &done, 1) == 1 && done == 1;
    close(ready[0]);
}

// Closing comes before waitpid, since the child exits only after the close. The fields are reset
// so that a second call, such as the destructor's, does nothing.
void LockHolder::Release() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
    held_ = false;
}

}  // namespace support
