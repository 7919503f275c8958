/*
 * Runs the body in a forked child and hands the parent a list of the renames and flushes it made.
 * In the child, a seccomp filter turns the listed system calls into SIGSYS, and OnTrap records
 * each one and then makes it on the body's behalf. A seccomp filter cannot be removed once
 * installed, so the child takes it to its end and the parent stays unfiltered. The records come
 * back through a pipe, count first.
 */
#include "tests/support/syscall_trace.h"

#include <sys/wait.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>

#include <cerrno>
#endif

namespace support {

#if defined(__x86_64__)

namespace {

// In a call's sixth argument, which none of the traced calls reads: the handler's own call.
constexpr unsigned kLetThrough = 0x6c756d61;
// Calls past this limit are still made but no longer recorded.
constexpr int kMostCalls = 256;

// Fixed storage, because a signal handler must not allocate memory.
TracedCall g_calls[kMostCalls];
int g_count = 0;

void OnTrap(int, siginfo_t* info, void* context) {
    // The registers saved at the trap: the arguments lie in RDI, RSI, RDX, R10 and R8, and what is
    // stored in RAX becomes the call's result.
    greg_t* r = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const long call = info->si_syscall;
    if (g_count < kMostCalls) {
        TracedCall& noted = g_calls[g_count++];
        noted = {TracedCall::Kind::Rename, 0, false};
        struct stat st;
        if (call == SYS_fsync || call == SYS_fdatasync) {
            noted.kind = TracedCall::Kind::Flush;
            // fstat is not among the trapped calls, so it can be used here. If it fails, the inode
            // stays 0 and folder stays false.
            if (fstat(static_cast<int>(r[REG_RDI]), &st) == 0) {
                noted.inode = st.st_ino;
                noted.folder = S_ISDIR(st.st_mode);
            }
        }
    }
    // The mark in the sixth argument makes the filter allow this call; without it the handler
    // would trap itself.
    long result = syscall(call, r[REG_RDI], r[REG_RSI], r[REG_RDX], r[REG_R10], r[REG_R8], kLetThrough);
    // syscall reports failure as -1 with errno, but the interrupted code expects the kernel's raw
    // form, so ENOENT goes back as -2.
    r[REG_RAX] = result == -1 ? -errno : result;
}

bool TrapCalls() {
    struct sigaction action {};
    action.sa_sigaction = OnTrap;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    // The handler must be in place before the filter, as an unhandled SIGSYS kills the process.
    if (sigaction(SIGSYS, &action, nullptr) != 0) return false;
    const unsigned traced[] = {SYS_fsync, SYS_fdatasync, SYS_rename, SYS_renameat, SYS_renameat2};
    // The architecture is tested first because call numbers differ between architectures; calls
    // from another one pass untraced.
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    const unsigned char count = sizeof traced / sizeof traced[0];
    // A match jumps over the remaining comparisons and the ALLOW after them. With five calls, the
    // first jumps 5 instructions and the last jumps 1, both landing on the load of the sixth
    // argument.
    for (unsigned char i = 0; i < count; ++i)
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, traced[i], static_cast<unsigned char>(count - i), 0));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    // BPF loads 32 bits at a time; on this little-endian machine the offset picks the low half,
    // which is where the mark sits.
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + 5 * sizeof(__u64)));
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kLetThrough, 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP));
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    // The kernel demands no-new-privileges before an unprivileged process may install a filter.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

std::optional<std::vector<TracedCall>> TraceRenamesAndFlushes(const std::function<void()>& body) {
    int results[2];
    if (pipe(results) != 0) return std::nullopt;
    pid_t pid = fork();
    if (pid == 0) {
        close(results[0]);
        if (!TrapCalls()) _exit(2);
        body();
        const int count = g_count;
        bool sent = write(results[1], &count, sizeof count) == sizeof count &&
                    write(results[1], g_calls, sizeof(TracedCall) * count) == static_cast<ssize_t>(sizeof(TracedCall) * count);
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be flushed twice.
        _exit(sent ? 0 : 1);
    }
    // Lets the reads below see the end of the pipe if the child dies without sending.
    close(results[1]);
    int count = 0;
    std::vector<TracedCall> calls;
    bool got = pid > 0 && read(results[0], &count, sizeof count) == sizeof count && count >= 0 && count <= kMostCalls;
    if (got) {
        calls.resize(static_cast<std::size_t>(count));
        got = count == 0 || read(results[0], calls.data(), sizeof(TracedCall) * count) == static_cast<ssize_t>(sizeof(TracedCall) * count);
    }
    close(results[0]);
    int status = 0;
    // The child is reaped even when reading failed. Its status counts too: 2 means the filter
    // could not be installed, 1 that the records were not sent.
    if (pid > 0) waitpid(pid, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return calls;
}

#else

std::optional<std::vector<TracedCall>> TraceRenamesAndFlushes(const std::function<void()>&) { return std::nullopt; }

#endif

}  // namespace support
