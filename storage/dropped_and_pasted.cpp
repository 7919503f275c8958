/*
 * Turns a dropped file list or the clipboard's content into the current image. A file list is
 * reduced to its first path and handed to OpenNamedImageFile; a bitmap is copied twice, and the
 * copies become App.ImageBitmap and the source bitmap. Both entry points copy what they need and
 * give the system's data back before they open or ask anything.
 */
#include "storage/dropped_and_pasted.h"

#include "program/app_state.h"
#include "program/guards.h"
#include "imaging/pixel_surfaces.h"
#include "storage/bitmap_files.h"
#include "view/canvas.h"

using namespace win32;

namespace {

// The first path of a file list, empty when it holds none that fits.
bool FirstPath(HDROP drop, char (&path)[kPathBytes]) {
    // A null buffer asks for the length without the NUL, so a path of exactly kPathBytes
    // characters is refused, not cut.
    return DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) > 0 && DragQueryFileA(drop, 0, nullptr, 0) < kPathBytes &&
           DragQueryFileA(drop, 0, path, kPathBytes) > 0;
}

// A display-format copy of a bitmap the clipboard keeps.
HBITMAP CopyOf(HBITMAP source, int width, int height) {
    HDC screen = GetDC(nullptr);
    HBITMAP copy = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ keptFrom = SelectObject(from, source);
    HGDIOBJ keptTo = SelectObject(to, copy);
    BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
    SelectObject(from, keptFrom);
    SelectObject(to, keptTo);
    DeleteDC(from);
    DeleteDC(to);
    return copy;
}

}  // namespace

void OpenDroppedFiles(HWND window, HDROP drop) {
    char path[kPathBytes];
    const bool found = FirstPath(drop, path);
    DragFinish(drop);
    if (found) OpenNamedImageFile(window, path);
}

void PasteImage(HWND window) {
    if (!OpenClipboard(window)) return;
    char path[kPathBytes] = "";
    HBITMAP image = nullptr, source = nullptr;
    BITMAP record{};
    if (IsClipboardFormatAvailable(CF_HDROP)) {
        // A file list wins over a bitmap: if its first path does not fit, path stays empty and
        // nothing is pasted.
        FirstPath(static_cast<HDROP>(GetClipboardData(CF_HDROP)), path);
    } else if (auto held = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)); held && GetObjectA(held, sizeof record, &record)) {
        image = CopyOf(held, record.bmWidth, record.bmHeight);
        source = CopyOf(held, record.bmWidth, record.bmHeight);
    }
    // Closed before the discard question, which would otherwise keep other programs off the
    // clipboard while it waits.
    CloseClipboard();
    if (path[0]) {
        OpenNamedImageFile(window, path);
        return;
    }
    // A nonzero ConfirmDiscard stops the paste; until then the copies belong to this function.
    if (!image || !source || ConfirmDiscard()) {
        DeleteObject(image);
        DeleteObject(source);
        return;
    }
    DiscardImage();
    App.ImageBitmap = image;
    App.CurrentPath[0] = '\0';
    App.ImageWidth = record.bmWidth;
    App.ImageHeight = record.bmHeight;
    ReplaceSourceBitmap(source);
    ResetView(window);
    SetWindowTextA(window, "Lumatrove");  // no file name until it is saved
    App.ImageLoaded = 1;
}
