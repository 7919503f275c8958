/*
 * Keeps the registry tree in one file per user and a copy of it in memory. Reads go through
 * CurrentHive, which compares the file's identity with the one last adopted and parses the file
 * again only when they differ. Writes go through UpdateHive, which takes the lock file, loads the
 * file afresh, lets the caller's function change that snapshot, and replaces the file by renaming
 * a synced temporary over it. Both paths end in Store::Adopt, which keeps view and identity in
 * step, so a process does not parse again what it has just written.
 */
#include "platform/core/registry/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/kernel/internal.h"
#include "platform/core/registry/lock.h"
#include "platform/core/world.h"

namespace win32::core::registry {

namespace {

constexpr const char* kFolderName = "lumatrove";
constexpr const char* kFileName = "registry.reg";
constexpr int kMaxAsideSuffix = 1000;

struct ErrnoCode {
    int error;
    LONG code;
};
constexpr ErrnoCode kWriteErrors[] = {
    {EACCES, ERROR_ACCESS_DENIED}, {EPERM, ERROR_ACCESS_DENIED}, {EROFS, ERROR_ACCESS_DENIED},
    {ENOTDIR, ERROR_ACCESS_DENIED}, {EISDIR, ERROR_ACCESS_DENIED}, {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},      {EFBIG, ERROR_DISK_FULL},      {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EWOULDBLOCK, ERROR_LOCK_VIOLATION},
};

// Codes for errors met while loading come from here too, since Write passes on the error of an
// unreadable snapshot. An errno without an entry, such as EIO, becomes ERROR_WRITE_FAULT.
LONG CodeOf(int error) {
    for (const ErrnoCode& entry : kWriteErrors)
        if (entry.error == error) return entry.code;
    return ERROR_WRITE_FAULT;
}

// What tells one version of the file from another without reading it.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtimeSeconds = 0;
    long mtimeNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

enum class FileState { Good, Absent, Damaged, Unreadable };

struct Snapshot {
    FileState state = FileState::Absent;
    int error = 0;  // for Unreadable
    FileIdentity identity;
    Hive hive;  // empty unless Good
};

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

Snapshot Load(const std::string& path) {
    Snapshot snap;
    // O_NONBLOCK: a fifo put in the file's place must not hang the program.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        // For an absent file the identity stays at its default, which is what CurrentHive compares
        // with when stat reports ENOENT.
        snap.state = errno == ENOENT ? FileState::Absent : FileState::Unreadable;
        snap.error = errno;
        return snap;
    }
    snap.identity = IdentityOf(st);
    if (!S_ISREG(st.st_mode)) {
        snap.state = FileState::Unreadable;
        // EISDIR stands for everything that is not a regular file, a fifo or a device included;
        // CodeOf turns it into ERROR_ACCESS_DENIED.
        snap.error = EISDIR;
        return snap;
    }
    std::string text;
    char buffer[1 << 16];
    // Reading stops once the text is over the limit, at most one buffer past it. That is enough
    // for Parse to see that the file is too large, without loading all of it.
    while (text.size() <= kMaxFileBytes) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            snap.state = FileState::Unreadable;
            snap.error = errno;
            return snap;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    Parsed parsed = Parse(text);
    snap.state = parsed.damaged ? FileState::Damaged : FileState::Good;
    // The hive is taken whether or not the text was damaged, so entries Parse could still read
    // stay visible and go into the file that the next change writes.
    snap.hive = std::move(parsed.hive);
    return snap;
}

// Makes each level from the top down: for /home/me/.config it tries /home, /home/me and then the
// whole path, where find returns npos and the loop ends. Searching from index 1 skips the leading
// slash, which would give an empty prefix. Levels that exist are passed over by EEXIST.
int MakeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string prefix = folder.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) return 0;
    }
}

int WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// A temporary file is locked for as long as its writer lives; one that nobody holds is the
// leftover of a write that was interrupted, and goes.
void RemoveLeftovers(const std::string& file) {
    const std::size_t nameStart = file.rfind('/') + 1;
    const std::string prefix = file.substr(nameStart) + ".new-";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(kernel::FolderOf(file).c_str()), ::closedir);
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!std::string_view(entry->d_name).starts_with(prefix)) continue;
        std::string path = file.substr(0, nameStart) + entry->d_name;
        Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        // Getting the lock without waiting shows that no live writer holds the file. Failures are
        // ignored, as a leftover costs only disk space and the next write tries again.
        if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    }
}

// Writes text to a new file beside file and syncs it, locked while it is written; *path and
// *identity name it.
int WriteTemporary(const std::string& file, const std::string& text, std::string* path, FileIdentity* identity) {
    std::string name = file + ".new-XXXXXX";
    Fd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.get() < 0) return errno;
    struct stat st;
    int error = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    if (error == 0) error = WriteAll(fd.get(), text);
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    // The identity is taken after the last byte is written, so size and modification time are
    // final. The later rename keeps them and the inode, so CurrentHive recognises the file as
    // already read.
    if (error == 0 && ::fstat(fd.get(), &st) != 0) error = errno;
    // Closing by hand lets a late write error be reported; Release first makes the destructor
    // leave the descriptor alone.
    if (error == 0 && ::close(fd.Release()) != 0) error = errno;
    if (error != 0) {
        ::unlink(name.c_str());
        return error;
    }
    *path = name;
    *identity = IdentityOf(st);
    return 0;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link refuses to replace as well.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

int MoveAside(const std::string& file) {
    std::time_t now = std::time(nullptr);
    std::tm utc;
    char stamp[32];
    if (!::gmtime_r(&now, &utc) || std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc) == 0) return EINVAL;
    std::string base = file + ".damaged-" + stamp;
    // The first try has no number, the second ends in -2 and the last in -1000. Only a name
    // already taken leads to another try; any other result is returned at once.
    for (int suffix = 1; suffix <= kMaxAsideSuffix; ++suffix) {
        int error = RenameNoReplace(file, suffix == 1 ? base : base + "-" + std::to_string(suffix));
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

// The user's home: $HOME, or where the password database puts it when the environment has none
// (a service, a job run by cron).
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return found && found->pw_dir && found->pw_dir[0] == '/' ? found->pw_dir : "";
}

struct Store {
    bool resolved = false;
    std::string folder;  // empty when no home is known
    std::string file;
    bool loaded = false;
    FileIdentity seen;
    Hive view;
    LockWatch lock;

    // Runs once, so later changes to the environment have no effect. A relative XDG_CONFIG_HOME is
    // ignored. Trailing slashes are dropped, and a base of "/" gives /lumatrove rather than
    // //lumatrove. With no base, file stays empty: reads then see an empty hive and writes fail.
    void Resolve() {
        if (resolved) return;
        resolved = true;
        const char* config = std::getenv("XDG_CONFIG_HOME");
        std::string base;
        if (config && config[0] == '/')
            base = config;
        else if (std::string home = HomeFolder(); !home.empty())
            base = home + "/.config";
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        if (base.empty()) return;
        folder = (base == "/" ? "" : base) + "/" + kFolderName;
        file = folder + "/" + kFileName;
    }

    void Adopt(const FileIdentity& identity, Hive hive) {
        seen = identity;
        view = std::move(hive);
        loaded = true;
    }

    // Expects the write lock to be held and snap to have been loaded under it. A failure before
    // the rename leaves view as it was.
    LONG Write(Snapshot& snap, const std::function<Change(Hive&)>& change) {
        if (snap.state == FileState::Unreadable) return CodeOf(snap.error);
        Change outcome = change(snap.hive);
        if (outcome == Change::Full) return ERROR_NOT_ENOUGH_MEMORY;
        if (outcome == Change::None) {
            RemoveLeftovers(kernel::FinalPath(file));
            Adopt(snap.identity, std::move(snap.hive));
            return ERROR_SUCCESS;
        }
        std::string text = Serialise(snap.hive);
        if (text.size() > kMaxFileBytes) return ERROR_NOT_ENOUGH_MEMORY;
        // A link, say from a dotfile manager, stays in place and its target is written.
        const std::string real = kernel::FinalPath(file);
        RemoveLeftovers(real);
        std::string temporary;
        FileIdentity written;
        if (int error = WriteTemporary(real, text, &temporary, &written)) return CodeOf(error);
        // The damaged file is moved only once its replacement is complete on disk, so a full disk
        // leaves it in its place.
        int error = snap.state == FileState::Damaged ? MoveAside(real) : 0;
        if (error == 0 && ::rename(temporary.c_str(), real.c_str()) != 0) error = errno;
        if (error != 0) {
            ::unlink(temporary.c_str());
            return CodeOf(error);
        }
        // Adopted before the folder is synced, because the rename has already put the new content
        // in place. If the sync fails, the caller gets an error although the change is visible.
        Adopt(written, std::move(snap.hive));
        if (int error = kernel::SyncFolder(kernel::FolderOf(real))) return CodeOf(error);
        return ERROR_SUCCESS;
    }
};

}  // namespace

struct StorePart {
    Store store;
};
void PartDeleter::operator()(StorePart* part) const { delete part; }

namespace {

Store& TheStore() { return MadeOnFirstUse(S().store).store; }

}  // namespace

// The reference is to the shared view, which a later call here or to UpdateHive may replace;
// pointers to keys or values in it must not be kept across such calls.
const Hive& CurrentHive() {
    Store& s = TheStore();
    s.Resolve();
    if (s.file.empty()) return s.view;
    struct stat st;
    FileIdentity now;
    if (::stat(s.file.c_str(), &st) == 0)
        now = IdentityOf(st);
    else if (errno != ENOENT)
        s.loaded = false;
    if (s.loaded && now == s.seen) return s.view;
    Snapshot snap = Load(s.file);
    s.Adopt(snap.identity, std::move(snap.hive));
    // After a failed read the view is empty but does not count as loaded, so the next call tries
    // the file again.
    s.loaded = snap.state != FileState::Unreadable;
    return s.view;
}

LONG UpdateHive(const std::function<Change(Hive&)>& change) {
    Store& s = TheStore();
    s.Resolve();
    if (s.file.empty()) return ERROR_ACCESS_DENIED;
    if (int error = MakeFolders(s.folder)) return CodeOf(error);
    // The lock has a file of its own because each write puts a new inode at the registry file's
    // name, and a lock on the old inode would not stop the next writer. It is released when this
    // descriptor closes on return, after Write has finished.
    Fd lock(::open((s.file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0) return CodeOf(errno);
    if (int error = TakeWriteLock(lock.get(), s.lock)) return CodeOf(error);
    // Loaded again under the lock rather than taken from view, so that changes other processes
    // made since the last read are kept.
    Snapshot snap = Load(s.file);
    return s.Write(snap, change);
}

}  // namespace win32::core::registry
