// Another process that holds an exclusive lock on a file, as a stopped or hung instance would.
#pragma once

#include <sys/types.h>

#include <string>

namespace support {

class LockHolder {
public:
    // flock, as the settings store locks; a byte-range lock, as LockFileEx does.
    enum class Kind { WholeFile, Range };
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
