#include "history/edit_history.h"

#include <algorithm>

#include "program/commands.h"
#include "program/guards.h"

using namespace win32;

namespace {

EditHistory& H() { return App.History; }

std::size_t LimitBytes() {
    if (H().limitBytes == 0) {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof status;
        // Without the figure, a quarter of a small machine's memory.
        H().limitBytes =
            GlobalMemoryStatusEx(&status) ? static_cast<std::size_t>(status.ullTotalPhys / 4) : std::size_t{1} << 30;
    }
    return H().limitBytes;
}

// The DC through which step pixels are copied; it holds no step between commands.
HDC StepSurface() {
    if (!H().surface) {
        H().surface = CreateCompatibleDC(App.WorkSurface);
        H().surfaceHeld = nullptr;
    }
    return H().surface;
}

std::size_t PixelBytes(const RECT& r) {
    return static_cast<std::size_t>(r.right - r.left) * static_cast<std::size_t>(r.bottom - r.top) * 4;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

bool WholeImage(const RECT& r) {
    return r.left == 0 && r.top == 0 && r.right == App.ImageWidth && r.bottom == App.ImageHeight;
}

// An area of the image into `bitmap`, its top-left corner at (toX, toY).
void CopyFromImage(HBITMAP bitmap, const RECT& area, LONG toX, LONG toY) {
    HDC surface = StepSurface();
    HGDIOBJ held = SelectObject(surface, bitmap);
    BitBlt(surface, toX, toY, Width(area), Height(area), App.WorkSurface, area.left, area.top, SRCCOPY);
    SelectObject(surface, held);
}

// A copy of an area of the image, in the image's format; none when memory is short.
HBITMAP CopyOfArea(const RECT& area) {
    HBITMAP copy = CreateCompatibleBitmap(App.WorkSurface, Width(area), Height(area));
    if (copy) CopyFromImage(copy, area, 0, 0);
    return copy;
}

// A whole image's bitmap is kept for the next whole-image step, which then needs no new memory.
void DeleteStep(HistoryStep& step) {
    H().bytes -= step.bytes;
    if (!H().spare && step.pixels && WholeImage(step.area)) {
        H().spare = step.pixels;
        H().bytes += PixelBytes(step.area);
        return;
    }
    DeleteObject(step.pixels);
}

bool CopyReady() {
    return H().spare && H().spareCopyOf == App.ImageBitmap && H().spareCopied == App.ImageWidth;
}

// The image is about to change: the spare no longer holds any of it. Says whether it held all.
bool ForgetCopy() {
    const bool ready = CopyReady();
    H().spareCopyOf = nullptr;
    H().spareCopied = 0;
    return ready;
}

// A copy that was ready before an area of the image changed is ready again once that area is
// copied too.
void CopyAreaIntoSpare(const RECT& area) {
    EditHistory& h = H();
    if (!h.spare || Width(area) <= 0 || Height(area) <= 0) return;
    CopyFromImage(h.spare, area, area.left, area.top);
    h.spareCopyOf = App.ImageBitmap;
    h.spareCopied = App.ImageWidth;
}

// How many of the oldest steps, at most `mayGo` of them, must go for `needed` more bytes to fit
// beside `kept`, which becomes what stays.
std::size_t OldestToDrop(std::size_t& kept, std::size_t needed, std::size_t mayGo) {
    std::size_t oldest = 0;
    while (oldest < mayGo && kept + needed > LimitBytes()) kept -= H().steps[oldest++].bytes;
    return oldest;
}

std::size_t SpareBytes() {
    BITMAP record{};
    if (!H().spare || !GetObjectA(H().spare, sizeof record, &record)) return 0;
    return PixelBytes(RECT{0, 0, record.bmWidth, record.bmHeight});
}

// The spare leaves the history's count; the caller deletes or uses it.
HBITMAP TakeSpare() {
    H().bytes -= SpareBytes();
    HBITMAP spare = H().spare;
    H().spare = nullptr;
    ForgetCopy();
    return spare;
}

void DropSpare() { DeleteObject(TakeSpare()); }

// A bitmap for the whole image in its format: the spare, or a new one.
HBITMAP TakeWholeImageBitmap() {
    HBITMAP spare = TakeSpare();
    return spare ? spare : CreateCompatibleBitmap(App.WorkSurface, App.ImageWidth, App.ImageHeight);
}

void DeleteSteps(std::size_t from, std::size_t to) {
    EditHistory& h = H();
    for (std::size_t i = from; i < to; ++i) DeleteStep(h.steps[i]);
    h.steps.erase(h.steps.begin() + static_cast<std::ptrdiff_t>(from),
                  h.steps.begin() + static_cast<std::ptrdiff_t>(to));
}

// A new step ends what could be redone, and with it the saved state if that lay there.
void DropRedoable() {
    EditHistory& h = H();
    if (h.savedAt > static_cast<long long>(h.done)) h.savedAt = -1;
    DeleteSteps(h.done, h.steps.size());
}

// The n oldest steps go, and with them the states before them.
void DropOldest(std::size_t n) {
    if (n == 0) return;
    EditHistory& h = H();
    DeleteSteps(0, n);
    h.done -= n;
    h.savedAt = h.savedAt >= static_cast<long long>(n) ? h.savedAt - static_cast<long long>(n) : -1;
}

void ShowHistoryItems(HWND window) {
    const bool canUndo = H().done > 0, canRedo = H().done < H().steps.size();
    HMENU menu = GetMenu(window);
    EnableMenuItem(menu, ID_EDIT_UNDO, MF_BYCOMMAND | (canUndo ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, ID_EDIT_REDO, MF_BYCOMMAND | (canRedo ? MF_ENABLED : MF_GRAYED));
    SendMessageA(App.Toolbar, TB_ENABLEBUTTON, ID_TOOLBAR_UNDO, MAKELPARAM(canUndo ? TRUE : FALSE, 0));
    SendMessageA(App.Toolbar, TB_ENABLEBUTTON, ID_TOOLBAR_REDO, MAKELPARAM(canRedo ? TRUE : FALSE, 0));
}

// The image and the step change places over the step's area; false when memory is short, and
// nothing changed.
bool ExchangeWithImage(HistoryStep& step) {
    if (!step.pixels) return true;
    const bool copyReady = ForgetCopy();
    if (WholeImage(step.area)) {
        // The step holds a whole image: the bitmaps themselves change places.
        SelectObject(App.WorkSurface, step.pixels);
        std::swap(App.ImageBitmap, step.pixels);
        return true;
    }
    HBITMAP current = CopyOfArea(step.area);
    if (!current) return false;
    HDC surface = StepSurface();
    HGDIOBJ held = SelectObject(surface, step.pixels);
    BitBlt(App.WorkSurface, step.area.left, step.area.top, Width(step.area), Height(step.area), surface, 0, 0, SRCCOPY);
    SelectObject(surface, held);
    DeleteObject(step.pixels);
    step.pixels = current;
    if (copyReady) CopyAreaIntoSpare(step.area);
    return true;
}

void FollowHistory(HWND window) {
    SetModified(static_cast<long long>(H().done) == H().savedAt ? 0 : 1);
    ShowHistoryItems(window);
    InvalidateRect(window, nullptr, TRUE);
}

// The part of the region inside the image; empty when the region is reversed or lies outside.
RECT ClippedRegion(INT startX, INT startY, INT endX, INT endY) {
    auto clip = [](INT first, INT last, INT size, LONG& from, LONG& to) {
        from = std::max<INT>(first, 0);
        to = static_cast<LONG>(std::min<long long>(static_cast<long long>(last) + 1, size));
        if (to < from) to = from;
    };
    RECT area{};
    clip(startX, endX, App.ImageWidth, area.left, area.right);
    clip(startY, endY, App.ImageHeight, area.top, area.bottom);
    if (Width(area) == 0 || Height(area) == 0) area = RECT{};
    return area;
}

// Every step goes, and the state last opened or saved is out of reach.
void ForgetAll(HWND window) {
    DeleteSteps(0, H().steps.size());
    DropSpare();
    H().done = 0;
    H().savedAt = -1;
    ShowHistoryItems(window);
}

}  // namespace

void RecordHistoryStep(HWND window, INT startX, INT startY, INT endX, INT endY) {
    EditHistory& h = H();
    const bool copyReady = ForgetCopy();
    DropRedoable();
    HistoryStep step{nullptr, ClippedRegion(startX, startY, endX, endY), sizeof(HistoryStep)};
    step.bytes += PixelBytes(step.area);
    if (step.bytes > LimitBytes()) {
        ForgetAll(window);
        h.tooLargePending = 1;
        return;
    }
    // Room first: a whole-image step then takes over the memory of a whole-image step it drops.
    const bool whole = WholeImage(step.area);
    std::size_t kept = h.bytes - SpareBytes();
    DropOldest(OldestToDrop(kept, step.bytes, h.steps.size()));
    HBITMAP next = nullptr;
    if (whole && copyReady) {
        // The loop works on the image in place, as it does without a history.
        step.pixels = TakeSpare();
    } else if (whole) {
        next = TakeWholeImageBitmap();
    }
    // A spare that still fits stays, for the next copy.
    if (h.bytes + step.bytes > LimitBytes()) DropSpare();
    if (next) {
        // The image's own bitmap becomes the step untouched; the loop reads it and writes the new one.
        step.pixels = App.ImageBitmap;
        SelectObject(App.WorkSurface, next);
        App.ImageBitmap = next;
        h.surfaceHeld = SelectObject(StepSurface(), step.pixels);
        h.loopReadsStep = 1;
    } else if (!step.pixels && Width(step.area) > 0) {
        step.pixels = CopyOfArea(step.area);
        if (copyReady) h.copyAfterLoop = step.area;
    }
    if (Width(step.area) > 0 && !step.pixels) {
        ForgetAll(window);
        h.tooLargePending = 1;
        return;
    }
    h.steps.push_back(step);
    h.bytes += step.bytes;
    h.done = h.steps.size();
    ShowHistoryItems(window);
}

BOOL PrepareNextHistoryStep() {
    EditHistory& h = H();
    if (!App.ImageBitmap || App.ImageWidth <= 0 || App.ImageHeight <= 0 || CopyReady()) return FALSE;
    const RECT whole{0, 0, App.ImageWidth, App.ImageHeight};
    if (!h.spare) {
        // The room the next whole-image step would make, except that the newest step that can be
        // undone stays: the copy is not worth the last undo.
        const std::size_t stepBytes = sizeof(HistoryStep) + PixelBytes(whole);
        std::size_t kept = h.bytes;
        const std::size_t oldest = OldestToDrop(kept, stepBytes, h.done > 0 ? h.done - 1 : 0);
        if (kept + stepBytes > LimitBytes()) return FALSE;
        DropOldest(oldest);
    }
    if (!h.spare) {
        h.spare = CreateCompatibleBitmap(App.WorkSurface, App.ImageWidth, App.ImageHeight);
        if (!h.spare) return FALSE;
        h.bytes += PixelBytes(whole);
    }
    if (h.spareCopyOf != App.ImageBitmap) {
        h.spareCopyOf = App.ImageBitmap;
        h.spareCopied = 0;
    }
    // Slices of about 4 MB: a few milliseconds at most, even where each page is new to the process.
    constexpr long long kSliceBytes = 4 << 20;
    const INT columns = static_cast<INT>(std::clamp<long long>(
        kSliceBytes / (4LL * App.ImageHeight), 1, App.ImageWidth - h.spareCopied));
    CopyFromImage(h.spare, RECT{h.spareCopied, 0, h.spareCopied + columns, App.ImageHeight}, h.spareCopied, 0);
    h.spareCopied += columns;
    return CopyReady() ? FALSE : TRUE;
}

HDC ImageBeforeLoop() { return H().loopReadsStep ? H().surface : App.WorkSurface; }

void EndHistoryStep(HWND window) {
    EditHistory& h = H();
    if (h.loopReadsStep) {
        SelectObject(h.surface, h.surfaceHeld);
        h.loopReadsStep = 0;
    }
    CopyAreaIntoSpare(h.copyAfterLoop);
    h.copyAfterLoop = RECT{};
    if (!h.tooLargePending) return;
    h.tooLargePending = 0;
    if (h.tooLargeTold) return;
    h.tooLargeTold = 1;
    MessageBoxA(window, "この操作は画像が大きすぎるため、元に戻すことができません。", "Lumatrove", MB_ICONINFORMATION);
}

void ClearHistory(HWND window) {
    ForgetAll(window);
    H().savedAt = 0;
    H().tooLargeTold = 0;
}

void MarkHistorySaved() { H().savedAt = static_cast<long long>(H().done); }

void UndoCommand(HWND window) {
    if (H().done == 0 || !ExchangeWithImage(H().steps[H().done - 1])) return;
    --H().done;
    FollowHistory(window);
}

void RedoCommand(HWND window) {
    if (H().done == H().steps.size() || !ExchangeWithImage(H().steps[H().done])) return;
    ++H().done;
    FollowHistory(window);
}
