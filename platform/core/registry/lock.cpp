#include "platform/core/registry/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "platform/core/kernel/internal.h"

namespace win32::core::registry {

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiter looks who holds the lock; the lock itself is handed over by the kernel.
constexpr std::chrono::milliseconds kLookEvery{50};

// The lock file's bytes: the next ticket, then the ticket of the writer holding the lock, both
// 64-bit little-endian. A writer holds a lock on the byte of its turn from kTurns on while it
// waits and writes.
constexpr off_t kNextTicket = 0;
constexpr off_t kHolder = 8;
constexpr off_t kNumberBytes = 8;
constexpr off_t kTurns = off_t{1} << 20;
constexpr std::uint64_t kTurnBytes = std::uint64_t{1} << 40;

int RangeLock(int fd, short type, off_t start, off_t length, bool wait) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range);
}

std::uint64_t ReadNumber(int fd, off_t at) {
    unsigned char bytes[kNumberBytes] = {};
    if (::pread(fd, bytes, sizeof bytes, at) != static_cast<ssize_t>(sizeof bytes)) return 0;
    std::uint64_t number = 0;
    for (int i = kNumberBytes - 1; i >= 0; --i) number = number << 8 | bytes[i];
    return number;
}

bool WriteNumber(int fd, off_t at, std::uint64_t number) {
    unsigned char bytes[kNumberBytes];
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(number);
        number >>= 8;
    }
    return ::pwrite(fd, bytes, sizeof bytes, at) == static_cast<ssize_t>(sizeof bytes);
}

// A waiter's patience: it ends once the same writer has held the lock for kLockWait while this
// one waited.
class Patience {
public:
    explicit Patience(std::uint64_t holder) : holder_(holder), since_(Clock::now()) {}
    bool Lasts(int fd) {
        const std::uint64_t now = ReadNumber(fd, kHolder);
        if (now != holder_) {
            holder_ = now;
            since_ = Clock::now();
        }
        return Clock::now() - since_ < kLockWait;
    }
    std::uint64_t holder() const { return holder_; }

private:
    std::uint64_t holder_;
    Clock::time_point since_;
};

int Wait(int fd, Patience& patience, const std::function<int()>& blocking) {
    return kernel::WaitWhile(kLookEvery, [&] { return patience.Lasts(fd); }, blocking);
}

// Takes the range at once or, when waiting is allowed, while patience lasts; 0 or an errno.
int TakeRange(int fd, short type, off_t start, off_t length, Patience* patience) {
    if (RangeLock(fd, type, start, length, false) == 0) return 0;
    if (errno != EAGAIN && errno != EACCES) return errno;
    if (!patience) return EWOULDBLOCK;
    return Wait(fd, *patience, [&] { return RangeLock(fd, type, start, length, true); });
}

off_t TurnOf(std::uint64_t ticket) { return kTurns + static_cast<off_t>(ticket % kTurnBytes); }

// The next ticket, with its turn held; nothing when none could be had, and the lock is then
// waited for out of turn.
std::optional<std::uint64_t> TakeTicket(int fd, Patience* patience) {
    if (TakeRange(fd, F_WRLCK, kNextTicket, kNumberBytes, patience) != 0) return std::nullopt;
    const std::uint64_t ticket = ReadNumber(fd, kNextTicket);
    bool held = RangeLock(fd, F_WRLCK, TurnOf(ticket), 1, false) == 0;
    if (held && !WriteNumber(fd, kNextTicket, ticket + 1)) {
        RangeLock(fd, F_UNLCK, TurnOf(ticket), 1, false);
        held = false;
    }
    RangeLock(fd, F_UNLCK, kNextTicket, kNumberBytes, false);
    if (!held) return std::nullopt;
    return ticket;
}

// Waits until the writer of the ticket before is done, or has gone.
int WaitForTurn(int fd, std::uint64_t ticket, Patience& patience) {
    if (ticket == 0) return 0;
    const off_t before = TurnOf(ticket - 1);
    if (int error = TakeRange(fd, F_RDLCK, before, 1, &patience)) return error;
    RangeLock(fd, F_UNLCK, before, 1, false);
    return 0;
}

int Hold(int fd, std::optional<std::uint64_t> ticket, LockWatch& watch) {
    watch.stuckHolder.reset();
    if (ticket) WriteNumber(fd, kHolder, *ticket);
    return 0;
}

}  // namespace

int TakeWriteLock(int fd, LockWatch& watch) {
    Patience patience(ReadNumber(fd, kHolder));
    const std::optional<std::uint64_t> ticket = TakeTicket(fd, watch.stuckHolder ? nullptr : &patience);
    if (watch.stuckHolder) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Hold(fd, ticket, watch);
        if (errno != EWOULDBLOCK) return errno;
        if (ReadNumber(fd, kHolder) == *watch.stuckHolder) return EWOULDBLOCK;
    }
    int error = ticket ? WaitForTurn(fd, *ticket, patience) : 0;
    if (error == 0) error = Wait(fd, patience, [&] { return ::flock(fd, LOCK_EX); });
    if (error == ETIMEDOUT) {
        watch.stuckHolder = patience.holder();
        return EWOULDBLOCK;
    }
    if (error != 0) return error;
    return Hold(fd, ticket, watch);
}

}  // namespace win32::core::registry
