// The core's cursor on every window it hosts, shown at once: a long operation does not return to
// Qt's loop before it ends.
#include "platform/qt/qt_hosts.h"

namespace win32::qt {

namespace {

constexpr WORD kArrow = 32512;
constexpr WORD kWait = 32514;
constexpr WORD kCross = 32515;

}  // namespace

QCursor CursorFor(HCURSOR cursor) {
    core::user::CursorShape shape;
    if (!cursor || !core::user::CursorShapeOf(cursor, &shape)) return QCursor(Qt::BlankCursor);
    if (!shape.path.empty()) return QCursor(Qt::WaitCursor);
    switch (shape.systemId) {
        case kWait: return QCursor(Qt::WaitCursor);
        case kCross: return QCursor(Qt::CrossCursor);
        case kArrow:
        default: return QCursor(Qt::ArrowCursor);
    }
}

void QtBackend::CursorChanged(HCURSOR cursor) {
    Guarded([&] {
        QCursor shown = CursorFor(cursor);
        for (auto& [hwnd, host] : hosts_) host->CursorArea()->setCursor(shown);
        Flush();
    });
}

}  // namespace win32::qt
