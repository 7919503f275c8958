// Icon and cursor pictures, and the core's cursor on every window it hosts, shown at once: a long operation does not
// return to Qt's loop before it ends. An animated cursor moves on to its next frame whenever its step is over, by a
// timer while Qt's loop runs and with the progress texts while an operation runs.
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>

#include "platform/qt/qt_hosts.h"

namespace win32::qt {

namespace {

constexpr WORD kWait = 32514;
constexpr WORD kCross = 32515;

QCursor FrameCursor(const core::IconImage& image) {
    return QCursor(QPixmap::fromImage(PictureOf(image)), image.hotX, image.hotY);
}

QCursor SystemCursor(WORD id) {
    switch (id) {
        case kWait: return QCursor(Qt::WaitCursor);
        case kCross: return QCursor(Qt::CrossCursor);
        default: return QCursor(Qt::ArrowCursor);
    }
}

bool SamePictures(const std::vector<core::IconImage>& a, const std::vector<core::IconImage>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const core::IconImage& x, const core::IconImage& y) {
        return x.width == y.width && x.height == y.height && x.hotX == y.hotX && x.hotY == y.hotY && x.argb == y.argb;
    });
}

}  // namespace

QImage PictureOf(const core::IconImage& image) {
    QImage picture(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(picture.scanLine(y), image.argb.data() + static_cast<std::size_t>(y) * image.width,
                    static_cast<std::size_t>(image.width) * sizeof(std::uint32_t));
    return picture;
}

void QtBackend::CursorChanged(HCURSOR cursor) {
    Guarded([&] {
        cursorTimer_.stop();
        cursor_ = AnimatedCursor{};
        core::user::CursorShape shape;
        if (!cursor || !core::user::CursorShapeOf(cursor, &shape)) {
            shownCursor_ = QCursor(Qt::BlankCursor);
        } else if (shape.frames.empty()) {
            shownCursor_ = SystemCursor(shape.systemId);
        } else {
            if (!SamePictures(shape.frames, made_.pictures)) {
                made_.cursors.clear();
                for (const core::IconImage& frame : shape.frames) made_.cursors.push_back(FrameCursor(frame));
                made_.pictures = std::move(shape.frames);
            }
            cursor_.frames = made_.cursors;
            cursor_.steps = std::move(shape.steps);
            cursor_.stepStart = NowMs();
        }
        ShowCursorFrame(true);
    });
}

void QtBackend::AnimateCursor() {
    Guarded([&] {
        if (cursor_.steps.size() < 2) return;
        std::uint64_t now = NowMs();
        std::size_t before = cursor_.step;
        for (int guard = 0; guard < 1000; ++guard) {
            int ms = cursor_.steps[cursor_.step].ms;
            if (ms <= 0 || now - cursor_.stepStart < static_cast<std::uint64_t>(ms)) break;
            cursor_.stepStart += static_cast<std::uint64_t>(ms);
            cursor_.step = (cursor_.step + 1) % cursor_.steps.size();
        }
        if (cursor_.step != before) ShowCursorFrame(false);
    });
}

void QtBackend::ShowCursorFrame(bool newCursor) {
    if (!cursor_.steps.empty()) {
        std::size_t frame = static_cast<std::size_t>(cursor_.steps[cursor_.step].frame);
        if (frame < cursor_.frames.size()) shownCursor_ = cursor_.frames[frame];
    } else if (!cursor_.frames.empty()) {
        shownCursor_ = cursor_.frames.front();
    }
    if (newCursor)
        for (auto& [hwnd, host] : hosts_) host->CursorArea()->setCursor(shownCursor_);
    // Qt puts a widget's cursor on the screen where it last saw the pointer come in, which it may
    // not have seen yet when an operation starts as a menu closes, and with each new cursor it puts
    // that widget's there again. Where the pointer is over a cursor area the window shows the
    // cursor now, and an animation's next frames go to the window alone.
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    for (auto& [hwnd, host] : hosts_) {
        QWidget* area = host->CursorArea();
        bool inArea = under == area || (under && area->isAncestorOf(under) && !under->testAttribute(Qt::WA_SetCursor));
        if (QWindow* window = area->window()->windowHandle(); inArea && window) window->setCursor(shownCursor_);
    }
    Flush();
    if (cursor_.steps.size() > 1 && cursor_.steps[cursor_.step].ms > 0) {
        std::uint64_t due = cursor_.stepStart + static_cast<std::uint64_t>(cursor_.steps[cursor_.step].ms);
        std::uint64_t now = NowMs();
        cursorTimer_.start(static_cast<int>(due > now ? due - now : 0));
    }
}

}  // namespace win32::qt
