// The Qt back end: one host widget per top-level core window, Qt's loop pumped while the core
// waits, and Qt's boxes and file dialogs opened without a loop of their own.
#pragma once

#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>

#include "platform/core/backend.h"

namespace win32::qt {

// Nothing of Qt unwinds through the core: what fails in showing is left unshown.
template <class F>
void Guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

// What shows one top-level core window.
class Host {
public:
    virtual ~Host() = default;
    virtual QWidget* Window() = 0;
    // The widgets that show the core's cursor.
    virtual QWidget* CursorArea() { return Window(); }
    virtual void Present(const core::FrameUpdate&) {}
    virtual void MenuChanged() {}
    // A child window of it was made; one changed what it shows, or went (IsWindow tells).
    virtual void ChildCreated(HWND) {}
    virtual void ChildChanged(HWND) {}
    // Only its text changed (a long operation's progress, once per column).
    virtual void ChildTextChanged(HWND child) { ChildChanged(child); }
    virtual void Shown(bool visible) { Window()->setVisible(visible); }
    virtual void Enabled(bool enabled) { Window()->setEnabled(enabled); }
    virtual void Moved() {}
    // Its scroll bars came, went or moved.
    virtual void ScrollBarsChanged() {}
    // The core handled what it was given and waits again: show whatever may have changed.
    virtual void Sync() {}
};

class QtBackend final : public core::Backend {
public:
    QtBackend();
    ~QtBackend() override;

    // ---- for hosts
    // User input for a window, if it still exists; the wait in progress ends.
    void Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The same for the wheel (at a client position) and a window's scroll bars.
    void PostWheel(HWND hwnd, WPARAM keys, int delta, int x, int y);
    void PostScroll(HWND hwnd, int bar, WORD code, int position);
    // Local files dropped from a file manager; the core decides whether the window takes them.
    void DropFiles(HWND hwnd, std::vector<std::string> paths);
    // A top-level window's client area got a new size on the desktop; the core hears of it once
    // Qt's loop has returned.
    void ClientResized(HWND hwnd, int width, int height);
    // The desktop shows what was set without waiting for Qt's loop.
    void Flush();
    // Shows the next frame of an animated cursor once its step is over; called while Qt's loop
    // runs and from the feedback a long operation gives while it does not.
    void AnimateCursor();

    // ---- core::Backend
    std::uint64_t NowMs() override;
    void WaitForEvents(std::uint64_t deadlineMs) override;
    void WindowCreated(HWND) override;
    void WindowDestroyed(HWND) override;
    void WindowShown(HWND, bool visible) override;
    void WindowTextChanged(HWND) override;
    void WindowMoved(HWND) override;
    void WindowEnabled(HWND, bool) override;
    void MenuChanged(HWND) override;
    void ControlChanged(HWND) override;
    void CursorChanged(HCURSOR) override;
    void ScrollBarsChanged(HWND) override;
    void Present(HWND, const core::FrameUpdate&) override;
    core::ModalId OpenMessageBox(const core::MessageBoxRequest&) override;
    core::ModalId OpenFileDialog(const core::FileDialogRequest&) override;
    bool PollModal(core::ModalId, int* result, core::FileDialogResult* file) override;
    void CloseModal(core::ModalId) override;
    void ClipboardChanged(const core::Bitmap*) override;
    bool ReadSystemClipboard(core::SystemClipboard* content) override;
    void DialogOpened(HWND dialog, HWND owner, const DialogTemplate&) override;
    void DialogClosed(HWND) override;
    void ScreenSize(int* width, int* height) override;
    void DialogBaseUnits(const char* font, int points, int* cx, int* cy) override;

private:
    struct Modal {
        QPointer<QWidget> widget;
        bool answered = false;
        int result = 0;
        core::FileDialogResult file;
    };
    Host* HostOf(HWND hwnd);
    // The host of a window's top-level window.
    Host* RootHostOf(HWND hwnd);
    template <class Own>
    void Route(HWND hwnd, Own own);
    core::ModalId AddModal(QWidget* widget, HWND owner);
    void Answer(core::ModalId id, int result, core::FileDialogResult file = {});
    // newCursor: the core set another cursor, rather than an animation moving on to its next frame.
    void ShowCursorFrame(bool newCursor);
    // The window that takes the keyboard once `going` has gone.
    QWidget* NextActive(QWidget* going);

    std::map<HWND, std::unique_ptr<Host>> hosts_;
    std::map<core::ModalId, Modal> modals_;
    core::ModalId nextModal_ = 1;
    QElapsedTimer clock_;
    QTimer deadline_;
    bool woken_ = false;
    struct Resize {
        HWND hwnd;
        int width;
        int height;
    };
    std::vector<Resize> resizes_;

    struct AnimatedCursor {
        std::vector<QCursor> frames;
        std::vector<core::user::CursorShape::Step> steps;
        std::size_t step = 0;
        std::uint64_t stepStart = 0;
    } cursor_;
    // The cursors made from the last pictures: each operation sets the same busy cursor again.
    struct MadeCursors {
        std::vector<core::IconImage> pictures;
        std::vector<QCursor> cursors;
    } made_;
    QCursor shownCursor_{Qt::ArrowCursor};
    QTimer cursorTimer_;
};

}  // namespace win32::qt
