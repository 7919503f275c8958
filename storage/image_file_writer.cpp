/*
 * Picks a format from a name's extension and saves the encoded bytes through a SaveTarget. The
 * whole file is encoded in memory before BeginSave, so a failed encoding never reaches the disk.
 */
#include "storage/image_file_writer.h"

#include <strings.h>

#include <cstring>

#include "storage/save_target.h"

using namespace win32;

namespace {

struct SavedKind {
    const char* extension;
    UINT kind;
};
constexpr SavedKind kSavedKinds[] = {
    {"png", IMAGE_FILE_PNG},   {"jpg", IMAGE_FILE_JPEG}, {"jpeg", IMAGE_FILE_JPEG},
    {"webp", IMAGE_FILE_WEBP}, {"tif", IMAGE_FILE_TIFF}, {"tiff", IMAGE_FILE_TIFF},
};

}  // namespace

UINT SavedKindOf(const char* path) {
    const char* name = std::strrchr(path, '/');
    // Only a dot after the last slash counts: "/a.png/b" has no extension and gives 0.
    const char* dot = std::strrchr(name ? name : path, '.');
    if (!dot) return 0;
    for (const SavedKind& k : kSavedKinds)
        if (strcasecmp(dot + 1, k.extension) == 0) return k.kind;
    return 0;
}

INT SaveEncodedFile(HBITMAP bitmap, const char* path, UINT kind) {
    DWORD size = 0;
    LPVOID bytes = EncodeImageFile(bitmap, kind, &size);
    if (!bytes) return 0;
    SaveTarget target = BeginSave(path, size);
    INT written = 0;
    if (target.file != INVALID_HANDLE_VALUE) {
        DWORD done = 0;
        written = WriteFile(target.file, bytes, size, &done, nullptr) && done == size ? 1 : 0;
    }
    HeapFree(GetProcessHeap(), 0, bytes);
    // EndSave must follow a failed write too, as it closes the handle.
    return target.file == INVALID_HANDLE_VALUE ? 0 : EndSave(target, written);
}
