#include "storage/bitmap_files.h"

#include <cstring>

#include "app/shell.h"
#include "history/edit_history.h"
#include "imaging/pixel_surfaces.h"
#include "storage/recent_files.h"

using namespace win32;

const char kBitmapFileFilter[] = "Bitmap ファイル(*.bmp;*.BMP)\0*.bmp;*.BMP\0全てのファイル(*.*)\0*.*\0";

namespace {

constexpr DWORD kFileDialogFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_OVERWRITEPROMPT;

void FillFileDialog(OPENFILENAME& record, HWND window, char* file) {
    record = OPENFILENAME{};
    record.lStructSize = sizeof(OPENFILENAME);
    record.hwndOwner = window;
    record.lpstrFilter = kBitmapFileFilter;
    record.nFilterIndex = 1;
    record.lpstrFile = file;
    record.nMaxFile = kPathBytes;
    record.lpstrDefExt = "bmp";
    record.Flags = kFileDialogFlags;
}

}  // namespace

void FillMainFileDialog(HWND window) { FillFileDialog(App.MainFileDialog, window, App.CurrentPath); }
void FillLayerFileDialog(HWND window) { FillFileDialog(App.LayerFileDialog, window, App.LayerPath); }

INT FileExists(const char* path) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(path, &data);
    INT found = search != INVALID_HANDLE_VALUE ? 1 : 0;
    FindClose(search);
    return found;
}

HBITMAP LoadBitmapFile(HWND window, BITMAP* record, const char* path) {
    HINSTANCE instance = window ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)) : nullptr;
    auto bitmap = static_cast<HBITMAP>(LoadImageA(instance, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    GetObjectA(bitmap, sizeof(BITMAP), record);
    return bitmap;
}

void ShowLoadFailure(HWND owner) { MessageBoxA(owner, "BMPファイル読みとりに失敗しました", "エラー", MB_ICONWARNING); }

void ResetView(HWND window) {
    SelectObject(App.WorkSurface, App.ImageBitmap);
    SetWindowTextA(window, App.CurrentPath);
    App.StartX = 0;
    App.StartY = 0;
    App.EndX = App.ImageWidth;
    App.EndY = App.ImageHeight;
    InvalidateRect(window, nullptr, TRUE);
    SetModified(0);
    ClearHistory(window);
}

namespace {

// Open's steps once CurrentPath names the file.
void OpenCurrentPath(HWND window) {
    DiscardImage();
    BITMAP record{};
    App.ImageBitmap = LoadBitmapFile(window, &record, App.CurrentPath);
    if (!App.ImageBitmap) {
        ShowLoadFailure(window);
        return;
    }
    PushRecentFile(App.CurrentPath);
    App.ImageWidth = record.bmWidth;
    App.ImageHeight = record.bmHeight;
    ReplaceSourceBitmap(LoadBitmapFile(window, &record, App.CurrentPath));
    ResetView(window);
    App.ImageLoaded = 1;
}

}  // namespace

void OpenImageFile(HWND window) {
    if (ConfirmDiscard()) return;
    if (!GetOpenFileNameA(&App.MainFileDialog)) return;
    OpenCurrentPath(window);
}

void OpenNamedImageFile(HWND window, const char* path) {
    if (ConfirmDiscard()) return;
    if (std::strlen(path) >= sizeof App.CurrentPath) {
        ShowLoadFailure(window);
        return;
    }
    std::strcpy(App.CurrentPath, path);
    OpenCurrentPath(window);
}

void OpenRecentFile(HWND window, int entry) {
    if (ConfirmDiscard()) return;
    char path[kPathBytes];
    std::memcpy(path, App.RecentPaths[entry], sizeof path);
    path[kPathBytes - 1] = '\0';
    if (!FileExists(path)) {
        MessageBoxA(nullptr, "ERROR:File Not Found", path, MB_OK);
        return;
    }
    App.ImageLoaded = 1;
    std::memcpy(App.CurrentPath, path, sizeof path);
    DiscardImage();
    App.ImageBitmap = static_cast<HBITMAP>(LoadImageA(App.Instance, App.CurrentPath, IMAGE_BITMAP, 0, 0,
                                                      LR_CREATEDIBSECTION | LR_DEFAULTSIZE | LR_LOADFROMFILE));
    // A palette image held in its own format would quantise every edit and could never be saved.
    BITMAP record{};
    if (App.ImageBitmap && GetObjectA(App.ImageBitmap, sizeof(BITMAP), &record) && record.bmBitsPixel < 16) {
        DeleteObject(App.ImageBitmap);
        App.ImageBitmap = static_cast<HBITMAP>(LoadImageA(App.Instance, App.CurrentPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    }
    if (!App.ImageBitmap) {
        ShowLoadFailure(window);
        return;
    }
    PushRecentFile(App.CurrentPath);
    HBITMAP source = LoadBitmapFile(window, &record, App.CurrentPath);
    if (!source) {
        ShowLoadFailure(window);
        return;
    }
    App.ImageWidth = record.bmWidth;
    App.ImageHeight = record.bmHeight;
    ReplaceSourceBitmap(source);
    ResetView(window);
}

void SaveImageFile(HWND window) {
    if (!RequireImage()) return;
    if (!GetSaveFileNameA(&App.MainFileDialog)) return;
    if (SaveBitmapFile(App.WorkSurface, App.ImageBitmap, App.CurrentPath)) {
        SetModified(0);
        MarkHistorySaved();
        return;
    }
    MessageBoxA(window, "保存エラー\n正常に保存できませんでした。", "エラー", MB_ICONERROR);
}

void CopyImageToClipboard(HWND window) {
    OpenClipboard(window);
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, App.ImageBitmap);
    CloseClipboard();
}
