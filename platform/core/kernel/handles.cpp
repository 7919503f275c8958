#include <unistd.h>

#include "platform/core/kernel/internal.h"
#include "platform/core/world.h"

namespace win32::core::kernel {

OpenFile::~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool OpenFile::Close() {
    int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close() fails, so it is never retried.
    return ::close(fd) == 0;
}

HandleTable<OpenFile, HandleKind::File>& Files() { return S().files; }
HandleTable<FindSearch, HandleKind::FindSearch>& Searches() { return S().searches; }

}  // namespace win32::core::kernel

namespace win32 {

BOOL CloseHandle(HANDLE object) {
    if (auto file = core::kernel::Files().Remove(object)) return file->Close() ? TRUE : FALSE;
    return core::kernel::Searches().Remove(object) ? TRUE : FALSE;
}

}  // namespace win32
