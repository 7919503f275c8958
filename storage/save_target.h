// Where a save's bytes go, and how they take the place of the file that was there.
//
// A regular file is replaced only once the new one is complete: the bytes go to a temporary file
// of a short name of its own (so that it fits beside a name of any length) in the folder of the
// file's real path (a link stays a link, and a link to a name not made yet makes that name). It
// is locked while it is written and, when it replaces a file, readable by its owner alone until
// it has the old file's permissions, owner and group; it takes the file's place when every byte
// is on disk, and the folder is flushed so that the new name lasts. A save that fails or is killed
// leaves the old file byte for byte, and the next save into the same folder removes the
// temporaries no live save holds. Where no temporary file can be made (a read-only folder) the
// file is written in place, with its new length reserved on disk before the first byte is
// written, so that a disk without room fails with the old file intact. A device is written as the
// platform's CreateFileA would.
#pragma once

#include "platform/win32.h"

struct SaveTarget {
    win32::HANDLE file = win32::INVALID_HANDLE_VALUE;
    enum class Way { Replacing, InPlace, AsIs } way = Way::AsIs;
    const char* path = nullptr;
    bool existed = false;
    char finalPath[1024] = "";  // the real path that the temporary file replaces
    char temporary[1024] = "";
};

// Opens where a save of `bytes` bytes to path goes; file is INVALID_HANDLE_VALUE when nothing can
// be opened, and then the disk is as it was.
SaveTarget BeginSave(const char* path, win32::DWORD bytes);
// Ends a save that wrote its bytes from the start of target.file (written 1) or failed (0). 1
// when path now holds the new bytes, even if its old file was replaced or removed meanwhile; else
// the old file is as it was, and a new one is removed.
win32::INT EndSave(SaveTarget& target, win32::INT written);
