// Another process that holds an exclusive lock on a file, as a stopped or hung instance would.
#pragma once

#include <sys/types.h>

#include <string>

namespace support {

class LockHolder {
public:
    // flock of the file; a byte-range lock of all of it, as LockFileEx takes; the settings store's
    // lock taken by an instance in the middle of a settings write, with the store in the folder
    // that path names (as XDG_CONFIG_HOME).
    enum class Kind { WholeFile, Range, SettingsWrite };
    // Returns once the other process holds the lock, on the file created if missing.
    explicit LockHolder(const std::string& path, Kind kind = Kind::WholeFile);
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { Release(); }

    bool held() const { return held_; }
    // Ends the other process, which gives the lock up.
    void Release();

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

}  // namespace support
