/*
 * Manages the two memory DCs and the bitmaps selected into them. Operations write to WorkSurface
 * and read from SourceSurface, which RefreshSourceSurface fills from WorkSurface.
 * CreatePixelSurfaces has to run first, as the other functions use its handles from App.
 */
#include "imaging/pixel_surfaces.h"

using namespace win32;

void CreatePixelSurfaces(HWND window) {
    HDC dc = GetDC(window);
    App.WorkSurface = CreateCompatibleDC(dc);
    // Stands in while there is no image; DiscardImage selects it again.
    App.WorkSurfaceBlank = CreateCompatibleBitmap(App.WorkSurface, 1, 1);
    SelectObject(App.WorkSurface, App.WorkSurfaceBlank);
    App.SourceSurface = CreateCompatibleDC(dc);
    App.SourceBitmap = CreateCompatibleBitmap(dc, App.ImageWidth, App.ImageHeight);
    SelectObject(App.SourceSurface, App.SourceBitmap);
    ReleaseDC(window, dc);
}

void DeletePixelSurfaces() {
    DeleteDC(App.WorkSurface);
    DeleteDC(App.SourceSurface);
    DeleteObject(App.ImageBitmap);
}

// The surface gets back the bitmap it held before any image was put into it.
void DiscardImage() {
    if (!App.ImageBitmap) return;
    // GDI does not delete a bitmap that is still selected into a DC, so the blank one goes in
    // first.
    SelectObject(App.WorkSurface, App.WorkSurfaceBlank);
    DeleteObject(App.ImageBitmap);
    App.ImageBitmap = nullptr;
}

// Nothing reads the bitmap the surface gives up, so it goes at once.
void ReplaceSourceBitmap(HBITMAP bitmap) {
    if (!bitmap) return;
    // The bitmap must not be the one already selected, which would come back as previous and be
    // deleted.
    HGDIOBJ previous = SelectObject(App.SourceSurface, bitmap);
    if (previous) DeleteObject(previous);
    App.SourceBitmap = bitmap;
}

void RefreshSourceSurface() {
    BITMAP source{};
    // After a layer blend the source may have the layer file's size, and BitBlt would not resize
    // it. A failed GetObjectA also leads to a new bitmap.
    bool sameSize = GetObjectA(App.SourceBitmap, sizeof(BITMAP), &source) != 0 && source.bmWidth == App.ImageWidth &&
                    source.bmHeight == App.ImageHeight;
    if (!sameSize) {
        HDC screen = GetDC(nullptr);
        ReplaceSourceBitmap(CreateCompatibleBitmap(screen, App.ImageWidth, App.ImageHeight));
        ReleaseDC(nullptr, screen);
    }
    BitBlt(App.SourceSurface, 0, 0, App.ImageWidth, App.ImageHeight, App.WorkSurface, 0, 0, SRCCOPY);
}
