// The kernel subsystem's own model, shared by its files.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/handles.h"
#include "platform/win32.h"

namespace win32::core::kernel {

// A file opened by CreateFileA. The descriptor is closed when the object goes, so that a reset
// releases every file; CloseHandle closes it itself to learn close()'s verdict.
class OpenFile {
public:
    OpenFile(int fd, DWORD access) : fd_(fd), access_(access) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

    int fd() const { return fd_; }
    bool CanRead() const { return (access_ & GENERIC_READ) != 0; }
    bool CanWrite() const { return (access_ & GENERIC_WRITE) != 0; }
    // False when close() reports an error, such as a write the disk refused after the fact.
    bool Close();

private:
    int fd_;
    DWORD access_;
};

// A search begun by FindFirstFileA: the matches of a folder not yet handed out, in order.
struct FindSearch {
    std::string folder;
    std::vector<std::string> rest;
    std::size_t next = 0;
};

HandleTable<OpenFile, HandleKind::File>& Files();
HandleTable<FindSearch, HandleKind::FindSearch>& Searches();

// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_ARCHIVE for a regular file, else FILE_ATTRIBUTE_DEVICE.
DWORD AttributesOfMode(mode_t mode);

// Also used by the rest of the core.

// The folder a path names its file in: "." for a bare name.
std::string FolderOf(const std::string& path);
// The file that path names once every link on the way is followed, as opening it would follow
// them; it need not exist yet, so a link to a name not made yet leads to that name.
std::string FinalPath(const std::string& path);
// Makes the folder's entries, such as a name just renamed into it, durable; 0 or an errno.
int SyncFolder(const std::string& folder);
// Runs blocking, a call that waits (a blocking lock), until it returns 0 or fails with another
// error than EINTR. Every `every` a signal breaks the wait, and it goes on while patient() says
// so. 0, that errno, or ETIMEDOUT when patience ran out.
int WaitWhile(std::chrono::nanoseconds every, const std::function<bool()>& patient, const std::function<int()>& blocking);

}  // namespace win32::core::kernel
