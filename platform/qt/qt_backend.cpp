/*
 * Shows the core's windows through Qt widgets and feeds Qt's input back to the core. Notifications
 * from the core go to the host of the window's top-level window, while hosts hand input to the
 * Post functions, which queue it and set woken_ to end the wait in progress. WaitForEvents is
 * where Qt's events are processed, and it passes on new window sizes only after that. Boxes and
 * file dialogs are plain widgets kept in a map: Answer stores the outcome, and PollModal collects
 * it and deletes the widget.
 */
#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <climits>

#include "platform/qt/qt_hosts.h"

namespace win32::qt {

namespace {

// The class name Windows gives its dialog boxes.
constexpr const char* kDialogClass = "#32770";

bool IsTopLevel(HWND hwnd) { return !(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD); }

}  // namespace

QtBackend::QtBackend() {
    clock_.start();
    deadline_.setSingleShot(true);
    // Qt's default coarse timers may be off by about 5 percent, too much for the core's deadlines.
    deadline_.setTimerType(Qt::PreciseTimer);
    // The timeout does no work itself; setting the flag is what ends the loop in WaitForEvents.
    QObject::connect(&deadline_, &QTimer::timeout, [this] { woken_ = true; });
    cursorTimer_.setSingleShot(true);
    cursorTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&cursorTimer_, &QTimer::timeout, [this] { AnimateCursor(); });
}

QtBackend::~QtBackend() {
    // A QPointer turns null when Qt has already deleted the widget, and deleting null does
    // nothing.
    for (auto& [id, modal] : modals_) delete modal.widget;
}

// ---------------------------------------------------------------- input and waiting

void QtBackend::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The window may have been destroyed since Qt queued the event.
    if (!IsWindow(hwnd)) return;
    Guarded([&] { core::PostInput(hwnd, msg, wParam, lParam); });
    woken_ = true;
}

void QtBackend::PostWheel(HWND hwnd, WPARAM keys, int delta, int x, int y) {
    if (!IsWindow(hwnd)) return;
    Guarded([&] { core::user::PostWheelInput(hwnd, keys, delta, x, y); });
    woken_ = true;
}

void QtBackend::PostScroll(HWND hwnd, int bar, WORD code, int position) {
    if (!IsWindow(hwnd)) return;
    Guarded([&] { core::user::PostScrollInput(hwnd, bar, code, position); });
    woken_ = true;
}

void QtBackend::DropFiles(HWND hwnd, std::vector<std::string> paths) {
    Guarded([&] { core::user::DropFiles(hwnd, std::move(paths)); });
    woken_ = true;
}

void QtBackend::ClientResized(HWND hwnd, int width, int height) {
    Guarded([&] {
        // Keeps only the latest size for each window: 300, 400 and 500 wide during one wait reach
        // the core as a single resize to 500.
        std::erase_if(resizes_, [hwnd](const Resize& r) { return r.hwnd == hwnd; });
        resizes_.push_back(Resize{hwnd, width, height});
    });
    woken_ = true;
}

void QtBackend::Flush() {
    // The interface is null when Qt does not run on X11, and nothing is flushed then.
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) xcb_flush(x11->connection());
}

std::uint64_t QtBackend::NowMs() { return static_cast<std::uint64_t>(clock_.elapsed()); }

// Qt's loop runs only here, never inside a handler of the program, so no Qt event is dispatched
// while one of the core's loops unwinds, and widgets the core is done with are deleted at once.
void QtBackend::WaitForEvents(std::uint64_t deadlineMs) {
    Guarded([&] {
        for (auto& [hwnd, host] : hosts_) host->Sync();
        // Cleared before Qt runs, so that input handled below can end the wait.
        woken_ = false;
        std::uint64_t now = NowMs();
        // With the deadline reached, pending events are still handled, but without blocking.
        if (deadlineMs <= now) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        } else {
            // Without a deadline no timer runs and only input ends the wait. QTimer takes an int,
            // so a deadline more than INT_MAX ms away, about 24.8 days, ends the wait early.
            if (deadlineMs != core::kNoDeadline)
                deadline_.start(static_cast<int>(std::min<std::uint64_t>(deadlineMs - now, INT_MAX)));
            while (!woken_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            // Input may have ended the wait first, and the leftover timeout would then cut a later
            // wait short.
            deadline_.stop();
            // What the input set going (a menu closing, its grab released) is finished and on
            // the screen before the core acts on it, perhaps for long.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            Flush();
        }
        std::vector<Resize> resizes;
        // The list is emptied before the core hears of the sizes, so a ClientResized or a nested
        // wait during the loop below changes resizes_ and not the list being walked.
        resizes.swap(resizes_);
        for (const Resize& r : resizes)
            if (IsWindow(r.hwnd)) core::user::ResizeClient(r.hwnd, r.width, r.height);
    });
}

// ---------------------------------------------------------------- windows

Host* QtBackend::HostOf(HWND hwnd) {
    auto it = hosts_.find(hwnd);
    return it == hosts_.end() ? nullptr : it->second.get();
}

// Climbs to the first window that is not a child; null when that window has no host, as with a
// dialog before DialogOpened.
Host* QtBackend::RootHostOf(HWND hwnd) {
    HWND root = hwnd;
    while (root && !IsTopLevel(root)) root = GetParent(root);
    return HostOf(root);
}

void QtBackend::WindowCreated(HWND hwnd) {
    Guarded([&] {
        // A dialog gets no host here, because MakeDialogHost needs the template, which arrives
        // with DialogOpened.
        if (!IsTopLevel(hwnd)) {
            if (Host* host = RootHostOf(hwnd)) host->ChildCreated(hwnd);
        } else if (core::user::WindowClassName(hwnd) != kDialogClass) {
            hosts_[hwnd] = MakeMainHost(*this, hwnd);
            // The cursor may have been set before this window existed, so the new host starts with
            // the current one.
            hosts_[hwnd]->CursorArea()->setCursor(shownCursor_);
        }
    });
}

void QtBackend::WindowDestroyed(HWND hwnd) {
    Guarded([&] {
        auto it = hosts_.find(hwnd);
        if (it != hosts_.end()) {
            hosts_.erase(it);
            return;
        }
        // No host of its own means a child went. Each host is told, since the window is going and
        // its parents are not relied on to find the right one; IsWindow tells the host what
        // happened.
        for (auto& [h, host] : hosts_) host->ChildChanged(hwnd);
    });
}

// A change of a top-level window is its host's to show; one of a child window goes to the host
// of its top-level window.
template <class Own>
void QtBackend::Route(HWND hwnd, Own own) {
    Guarded([&] {
        if (Host* host = HostOf(hwnd))
            own(*host);
        else if (Host* root = RootHostOf(hwnd))
            root->ChildChanged(hwnd);
    });
}

void QtBackend::WindowShown(HWND hwnd, bool visible) {
    Route(hwnd, [&](Host& host) { host.Shown(visible); });
}

void QtBackend::WindowTextChanged(HWND hwnd) {
    // Progress texts arrive during long operations, while Qt's loop stands still and cursorTimer_
    // cannot fire, so the animated cursor is moved on from here.
    AnimateCursor();
    Guarded([&] {
        // Route is not used, because a child's new text goes to ChildTextChanged, which a host can
        // handle more cheaply than a full ChildChanged.
        if (Host* host = HostOf(hwnd))
            host->Window()->setWindowTitle(QString::fromStdString(core::user::WindowText(hwnd)));
        else if (Host* root = RootHostOf(hwnd))
            root->ChildTextChanged(hwnd);
    });
}

void QtBackend::WindowMoved(HWND hwnd) {
    Route(hwnd, [](Host& host) { host.Moved(); });
}

void QtBackend::ScrollBarsChanged(HWND hwnd) {
    Guarded([&] {
        if (Host* host = HostOf(hwnd)) host->ScrollBarsChanged();
    });
}

void QtBackend::WindowEnabled(HWND hwnd, bool enabled) {
    Route(hwnd, [&](Host& host) { host.Enabled(enabled); });
}

void QtBackend::ControlChanged(HWND hwnd) {
    Guarded([&] {
        if (Host* root = RootHostOf(hwnd)) root->ChildChanged(hwnd);
    });
}

void QtBackend::MenuChanged(HWND hwnd) {
    Guarded([&] {
        if (Host* host = HostOf(hwnd)) host->MenuChanged();
    });
}

void QtBackend::Present(HWND hwnd, const core::FrameUpdate& frame) {
    Guarded([&] {
        if (Host* host = HostOf(hwnd)) host->Present(frame);
    });
}

void QtBackend::DialogOpened(HWND dialog, HWND owner, const DialogTemplate& t) {
    Guarded([&] {
        Host* ownerHost = HostOf(owner);
        hosts_[dialog] = MakeDialogHost(*this, dialog, t, ownerHost ? ownerHost->Window() : nullptr);
        hosts_[dialog]->CursorArea()->setCursor(shownCursor_);
        hosts_[dialog]->Shown(true);
    });
}

void QtBackend::DialogClosed(HWND dialog) {
    Guarded([&] {
        auto it = hosts_.find(dialog);
        if (it == hosts_.end()) return;
        // Chosen while the dialog's widget still exists, because its transient parent tells who
        // the owner is.
        QWidget* next = NextActive(it->second->Window());
        hosts_.erase(it);
        if (next) next->activateWindow();
    });
}

// Without a window manager nothing moves the keyboard when a window goes. As when a dialog or box
// ends, its owner takes it, or else the program's other shown window.
QWidget* QtBackend::NextActive(QWidget* going) {
    QWindow* owner = going && going->windowHandle() ? going->windowHandle()->transientParent() : nullptr;
    QWidget* next = nullptr;
    for (auto& [hwnd, host] : hosts_) {
        QWidget* window = host->Window();
        if (window == going || !window->isVisible()) continue;
        // The first shown window is the fallback and the owner replaces it wherever it comes: with
        // A, B and C shown and B the owner, A is taken first, then B, and C changes nothing.
        if (!next || window->windowHandle() == owner) next = window;
    }
    return next;
}

void QtBackend::ScreenSize(int* width, int* height) {
    // The available geometry leaves out panels and docks where the desktop reports them.
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    *width = screen.width();
    *height = screen.height();
}

void QtBackend::DialogBaseUnits(const char* font, int points, int* cx, int* cy) {
    BaseUnitsOf(DialogFont(font, points), cx, cy);
}

// ---------------------------------------------------------------- modal UI

core::ModalId QtBackend::AddModal(QWidget* widget, HWND owner) {
    core::ModalId id = nextModal_++;
    modals_[id] = Modal{widget, false, 0, {}};
    widget->setWindowModality(Qt::NonModal);
    if (Host* ownerHost = RootHostOf(owner)) {
        // Asking for the id makes Qt create the native window; until then windowHandle() is null
        // and no transient parent could be set before the widget is shown.
        widget->winId();
        if (QWindow* handle = widget->windowHandle()) handle->setTransientParent(ownerHost->Window()->windowHandle());
    }
    widget->show();
    widget->raise();
    widget->activateWindow();
    return id;
}

void QtBackend::Answer(core::ModalId id, int result, core::FileDialogResult file) {
    auto it = modals_.find(id);
    // The first answer stands; a later one, or one for a modal already closed, is ignored.
    if (it == modals_.end() || it->second.answered) return;
    it->second.answered = true;
    it->second.result = result;
    it->second.file = std::move(file);
    // Ends the wait so that the core gets to poll for the result.
    woken_ = true;
}

bool QtBackend::PollModal(core::ModalId id, int* result, core::FileDialogResult* file) {
    auto it = modals_.find(id);
    if (it == modals_.end()) {
        *result = 0;
        return true;
    }
    if (!it->second.answered) return false;
    *result = it->second.result;
    if (file) *file = it->second.file;
    // Picked before the widget is deleted, for the same reason as in DialogClosed, and activated
    // only once the modal is gone.
    QWidget* next = NextActive(it->second.widget);
    delete it->second.widget;
    modals_.erase(it);
    if (next) next->activateWindow();
    return true;
}

// Drops the modal whether answered or not and, unlike PollModal, activates no other window. A
// later poll for the id reports 0.
void QtBackend::CloseModal(core::ModalId id) {
    auto it = modals_.find(id);
    if (it == modals_.end()) return;
    delete it->second.widget;
    modals_.erase(it);
}

}  // namespace win32::qt
