#include "tests/support/lock_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

namespace {

bool Lock(int fd, LockHolder::Kind kind) {
    if (kind == LockHolder::Kind::WholeFile) return flock(fd, LOCK_EX) == 0;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLKW, &whole) == 0;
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
        close(release[1]);
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        char done = fd >= 0 && Lock(fd, kind) ? 1 : 0;
        if (write(ready[1], &done, 1) != 1) _exit(1);
        char ignored;
        while (read(release[0], &ignored, 1) > 0) {
        }
        _exit(0);  // the pipe closed: the test lets go
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char done = 0;
    held_ = pid_ > 0 && read(ready[0], &done, 1) == 1 && done == 1;
    close(ready[0]);
}

void LockHolder::Release() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
    held_ = false;
}

}  // namespace support
