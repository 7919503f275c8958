// Which renames and flushes a piece of code makes, in order: it runs in a child process whose
// calls to rename and fsync trap into a handler that notes them and then makes them. Only on
// x86-64 Linux; elsewhere nothing is traced.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <vector>

namespace support {

struct TracedCall {
    enum class Kind { Rename, Flush } kind;
    ino_t inode;  // of what was flushed; 0 for a rename
    bool folder;  // a folder was flushed
    bool operator==(const TracedCall&) const = default;
};

// Nothing when the calls cannot be traced here.
std::optional<std::vector<TracedCall>> TraceRenamesAndFlushes(const std::function<void()>& body);

}  // namespace support
