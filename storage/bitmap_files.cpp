#include "storage/bitmap_files.h"

#include <cstring>

#include "history/edit_history.h"
#include "imaging/pixel_surfaces.h"
#include "program/guards.h"
#include "storage/image_file_writer.h"
#include "storage/recent_files.h"
#include "view/canvas.h"

using namespace win32;

// Every format opened first, so photos show without changing the filter; the formats saved last,
// where choosing one gives a name typed without extension that format's.
const char kBitmapFileFilter[] =
    "画像ファイル(*.bmp;*.png;*.jpg;*.jpeg;*.webp;*.tif;*.tiff;*.gif;*.heic;*.heif;*.avif)\0"
    "*.bmp;*.png;*.jpg;*.jpeg;*.webp;*.tif;*.tiff;*.gif;*.heic;*.heif;*.avif;"
    "*.BMP;*.PNG;*.JPG;*.JPEG;*.WEBP;*.TIF;*.TIFF;*.GIF;*.HEIC;*.HEIF;*.AVIF\0"
    "Bitmap ファイル(*.bmp;*.BMP)\0*.bmp;*.BMP\0全てのファイル(*.*)\0*.*\0"
    "PNG ファイル(*.png)\0*.png\0JPEG ファイル(*.jpg;*.jpeg)\0*.jpg;*.jpeg\0"
    "WebP ファイル(*.webp)\0*.webp\0TIFF ファイル(*.tif;*.tiff)\0*.tif;*.tiff\0";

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

namespace {

// What a failed load says, by the reason the loader gave; a BMP's failure keeps its own words.
struct LoadFailureText {
    DWORD error;
    const char* text;
};
constexpr LoadFailureText kLoadFailureTexts[] = {
    {ERROR_FILE_TOO_LARGE, "画像が大きすぎるため読みとれませんでした"},
    {ERROR_INVALID_DATA, "画像ファイルが壊れているため読みとれませんでした"},
    {ERROR_NOT_SUPPORTED, "この形式の画像ファイルには対応していません"},
};

}  // namespace

void ShowLoadFailure(HWND owner) {
    const char* text = "BMPファイル読みとりに失敗しました";
    const DWORD error = GetLastError();
    for (const LoadFailureText& t : kLoadFailureTexts)
        if (t.error == error) text = t.text;
    MessageBoxA(owner, text, "エラー", MB_ICONWARNING);
}

namespace {

// The loads go into new bitmaps: only when both succeeded do they replace the image, so a failed
// open leaves image, title, path, Selection and Modified as they were.
void ShowLoadedImage(HWND window, const char* path, HBITMAP image, HBITMAP source, const BITMAP& record) {
    std::memmove(App.CurrentPath, path, std::strlen(path) + 1);
    DiscardImage();
    App.ImageBitmap = image;
    PushRecentFile(App.CurrentPath);
    App.ImageWidth = record.bmWidth;
    App.ImageHeight = record.bmHeight;
    ReplaceSourceBitmap(source);
    ResetView(window);
    App.ImageLoaded = 1;
}

// Open's steps for a path outside CurrentPath.
void OpenPath(HWND window, const char* path) {
    BITMAP record{};
    HBITMAP image = LoadBitmapFile(window, &record, path);
    if (!image) {
        ShowLoadFailure(window);
        return;
    }
    BITMAP sourceRecord{};
    ShowLoadedImage(window, path, image, LoadBitmapFile(window, &sourceRecord, path), record);
}

}  // namespace

void OpenImageFile(HWND window) {
    if (ConfirmDiscard()) return;
    // The dialog writes its choice into CurrentPath, which keeps naming the image until it is loaded.
    char previous[kCurrentPathBytes];
    std::memcpy(previous, App.CurrentPath, sizeof previous);
    if (!GetOpenFileNameA(&App.MainFileDialog)) return;
    char chosen[kCurrentPathBytes];
    std::memcpy(chosen, App.CurrentPath, sizeof chosen);
    std::memcpy(App.CurrentPath, previous, sizeof previous);
    OpenPath(window, chosen);
}

void OpenNamedImageFile(HWND window, const char* path) {
    if (ConfirmDiscard()) return;
    if (std::strlen(path) >= sizeof App.CurrentPath) {
        ShowLoadFailure(window);
        return;
    }
    OpenPath(window, path);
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
    auto image = static_cast<HBITMAP>(
        LoadImageA(App.Instance, path, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_DEFAULTSIZE | LR_LOADFROMFILE));
    // A palette image held in its own format would quantise every edit and could never be saved.
    BITMAP record{};
    if (image && GetObjectA(image, sizeof(BITMAP), &record) && record.bmBitsPixel < 16) {
        DeleteObject(image);
        image = static_cast<HBITMAP>(LoadImageA(App.Instance, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    }
    HBITMAP source = image ? LoadBitmapFile(window, &record, path) : nullptr;
    if (!source) {
        DeleteObject(image);
        ShowLoadFailure(window);
        return;
    }
    ShowLoadedImage(window, path, image, source, record);
}

void SaveImageFile(HWND window) {
    if (!RequireImage()) return;
    char previous[kCurrentPathBytes];
    std::memcpy(previous, App.CurrentPath, sizeof previous);
    if (!GetSaveFileNameA(&App.MainFileDialog)) return;
    if (SaveImageByName(App.CurrentPath)) {
        SetModified(0);
        MarkHistorySaved();
        // The image is now the file just saved: the title says so, and it is a file opened last.
        if (std::strcmp(previous, App.CurrentPath) != 0) {
            SetWindowTextA(window, App.CurrentPath);
            PushRecentFile(App.CurrentPath);
        }
        return;
    }
    MessageBoxA(window, "保存エラー\n正常に保存できませんでした。", "エラー", MB_ICONERROR);
}

INT SaveImageByName(const char* path) {
    const UINT kind = SavedKindOf(path);
    return kind ? SaveEncodedFile(App.ImageBitmap, path, kind) : SaveBitmapFile(App.WorkSurface, App.ImageBitmap, path);
}

void CopyImageToClipboard(HWND window) {
    OpenClipboard(window);
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, App.ImageBitmap);
    CloseClipboard();
}
