// A file loaded again while it and the bitmap of its last load are both unchanged is a copy of
// that bitmap: the Open command loads every file twice, and the second decode would give the
// same pixels.
#pragma once

#include "platform/core/kernel/file_bytes.h"
#include "platform/win32.h"

namespace win32::core::user {

// What a load is asked for: the file as it stands, the size and the flags.
struct LoadRequest {
    FileIdentity file;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    bool operator==(const LoadRequest&) const = default;
};

// A new bitmap equal to the last load's result when that load was asked the same and its bitmap
// is still alive and unwritten; null otherwise.
HBITMAP CopyOfLastLoad(const LoadRequest& request);
void RememberLoad(const LoadRequest& request, HBITMAP loaded);

}  // namespace win32::core::user
