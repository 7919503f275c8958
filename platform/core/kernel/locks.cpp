// Byte-range locks on open files, held by the handle (an open file description lock) until it is
// closed, so that a process that dies lets go of them at once; and waits for a lock that end at a
// deadline.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/core/kernel/internal.h"

namespace win32 {

namespace core::kernel {

namespace {

void Wake(int) {}

// The signal that breaks a wait, caught without restarting the call it breaks.
int WakeSignal() {
    static const int signal = [] {
        const int chosen = SIGRTMAX - 3;
        struct sigaction action {};
        action.sa_handler = Wake;
        sigemptyset(&action.sa_mask);
        ::sigaction(chosen, &action, nullptr);
        return chosen;
    }();
    return signal;
}

timespec Timespec(std::chrono::nanoseconds span) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((span - seconds).count())};
}

}  // namespace

// A wake that comes just before the call begins to wait is followed by the next one.
int WaitWhile(std::chrono::nanoseconds every, const std::function<bool()>& patient, const std::function<int()>& blocking) {
    const int signal = WakeSignal();
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal;
    event._sigev_un._tid = ::gettid();  // sigev_notify_thread_id, which glibc names only in newer headers
    timer_t timer;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return errno;
    sigset_t wake, old;
    sigemptyset(&wake);
    sigaddset(&wake, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &wake, &old);
    itimerspec when{};
    when.it_value = when.it_interval = Timespec(every);
    int result = ::timer_settime(timer, 0, &when, nullptr) == 0 ? -1 : errno;
    while (result < 0) {
        if (blocking() == 0)
            result = 0;
        else if (errno != EINTR)
            result = errno;
        else if (!patient())
            result = ETIMEDOUT;
    }
    ::timer_delete(timer);
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return result;
}

}  // namespace core::kernel

BOOL LockFileEx(HANDLE handle, DWORD flags, DWORD, DWORD bytesLow, DWORD bytesHigh, OVERLAPPED* overlapped) {
    core::kernel::OpenFile* file = core::kernel::Files().Get(handle);
    if (!file || !overlapped) return FALSE;
    const bool exclusive = (flags & LOCKFILE_EXCLUSIVE_LOCK) != 0;
    if (exclusive ? !file->CanWrite() : !file->CanRead()) return FALSE;
    const std::uint64_t start = std::uint64_t{overlapped->OffsetHigh} << 32 | overlapped->Offset;
    const std::uint64_t length = std::uint64_t{bytesHigh} << 32 | bytesLow;
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    if (length == 0 || start > kLargest) return FALSE;
    struct flock range {};
    range.l_type = exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(start);
    range.l_len = length > kLargest - start ? 0 : static_cast<off_t>(length);  // 0: to every byte beyond
    const int command = (flags & LOCKFILE_FAIL_IMMEDIATELY) ? F_OFD_SETLK : F_OFD_SETLKW;
    for (;;) {
        if (::fcntl(file->fd(), command, &range) == 0) return TRUE;
        if (errno != EINTR) return FALSE;
    }
}

}  // namespace win32
