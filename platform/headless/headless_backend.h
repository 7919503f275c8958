// The back end for tests: a virtual clock that moves only when a script lets it, scripted
// answers for every modal request, injected input, and a record of everything shown.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/win32.h"

namespace win32::headless {

// Thrown out of the program's loops when they would wait for input that no script provides.
class StuckError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
    bool ownerWasDisabled;  // the owner's enabled state while the box was open
    bool onTop;             // shown above a window that stays above the others
};

struct FileDialogRecord {
    core::FileDialogRequest request;
    bool ownerWasDisabled;
};

struct TextRecord {
    HWND hwnd;
    std::string text;
};

struct TimerRecord {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;  // 0: killed
};

struct RepaintRecord {
    HWND hwnd;
    BOOL erase;
};

struct PresentRecord {
    HWND hwnd;
    std::vector<RECT> changed;  // what the back end was told to show again
};

// What a desktop that shows only what it is told changed would show of a window.
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // rows, as the frames are handed over
};

struct DialogRecord {
    WORD templateId;
    HWND dialog;
    HWND owner;             // the top-level window that owns it, or null
    bool ownerWasDisabled;  // the owner's state once the dialog was shown
};

class HeadlessBackend : public core::Backend {
public:
    HeadlessBackend();
    ~HeadlessBackend() override;

    // ---- the clock
    std::uint64_t NowMs() override { return now_; }
    void AdvanceClock(std::uint64_t ms) { now_ += ms; }

    // ---- the script. When a loop has nothing to do it runs the next step; with no step left it
    // throws StuckError. A step may inject input, answer an open modal or move the clock.
    void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }
    // A step that moves the clock to the next timer's deadline (or by ms when given).
    void ThenAdvanceToNextTimer();
    void ThenAdvance(std::uint64_t ms);
    std::size_t PendingSteps() const { return steps_.size(); }

    // ---- scripted answers, consumed in order as modals open
    void AnswerMessageBox(int buttonId);       // IDOK, IDYES, IDNO ...
    void RefuseMessageBox();                   // the box cannot be shown: MessageBoxA returns 0
    void LeaveMessageBoxOpen();                // answered later with AnswerOpenModal from a step
    // The path as a user types it: the core adds the default extension and applies the dialog's
    // checks (existing file, overwrite question, buffer size), showing the dialog again on refusal.
    void AnswerFileDialog(std::string path, DWORD filterIndex = 0);  // 0: keep the index
    void CancelFileDialog();
    void LeaveFileDialogOpen();
    void AnswerOpenModal(int result, std::string path = {});  // the innermost open modal
    bool HasOpenModal() const;

    // ---- scripted dialogs, consumed in order as dialogs open; a dialog that opens with none, or
    // with another template's, fails the test. The action runs inside the dialog's loop the first
    // time it waits: it may send messages, click, press keys, or leave the dialog for later steps.
    void OnDialog(int templateId, std::function<void(HWND dialog)> action);
    // A click on a dialog's control: the left button pressed and released at its centre.
    void Click(HWND dialog, int id);

    // ---- injected input, posted to the core's queue as a desktop's input would be. Input for a
    // window that is disabled when the input is retrieved goes nowhere.
    void Command(HWND hwnd, WORD id);             // a menu choice: WM_COMMAND with high word 0
    // One whole key stroke: the modifiers go down, the key goes down and up, the modifiers go up.
    // With alt the messages are WM_SYSKEYDOWN / WM_SYSKEYUP.
    void KeyDown(HWND hwnd, WORD vk, bool ctrl = false, bool shift = false, bool alt = false);
    // The left button: pressed, moved with the key state `keys`, released.
    void MouseDown(HWND hwnd, int x, int y, WPARAM keys = MK_LBUTTON);
    void MouseMove(HWND hwnd, int x, int y, WPARAM keys = MK_LBUTTON);
    void MouseUp(HWND hwnd, int x, int y, WPARAM keys = 0);
    // The middle button pressed and released; the wheel turned by delta (WHEEL_DELTA a notch) with
    // the pointer at a client position; a scroll bar worked (SB_ codes, the thumb's position).
    void MiddleDown(HWND hwnd, int x, int y, WPARAM keys = MK_MBUTTON);
    void MiddleUp(HWND hwnd, int x, int y, WPARAM keys = 0);
    void Wheel(HWND hwnd, int x, int y, int delta, WPARAM keys = 0);
    void Scroll(HWND hwnd, int bar, WORD code, int position = 0);
    void CloseBox(HWND hwnd);                     // the close box: WM_CLOSE
    // The pointer moved onto a toolbar at (x, y) of its client area, pressed and released the
    // left button there, and left the toolbar.
    void ClickToolbar(HWND toolbar, int x, int y);
    bool IsKeyDown(WORD vk) const;                // the core's key state, as GetKeyState tells it
    // Files dragged from a file manager and dropped on a window; false when it takes none.
    bool DropFiles(HWND hwnd, std::vector<std::string> paths);
    // Another program copied this; it stays on the system clipboard until the core puts its own.
    void SetSystemClipboard(core::SystemClipboard content) { system_ = std::move(content); }

    // ---- what was shown
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return boxes_; }
    const std::vector<FileDialogRecord>& FileDialogs() const { return fileDialogs_; }
    const std::vector<DialogRecord>& Dialogs() const { return dialogs_; }
    // Every text a window was given after creation (titles, status bar texts, control texts).
    const std::vector<TextRecord>& Texts() const { return texts_; }
    // A benchmark reads no texts: keeping one for each progress text would count a test's
    // bookkeeping as the program's time.
    void KeepTexts(bool keep) { keepTexts_ = keep; }
    std::vector<std::string> TextsOf(HWND hwnd) const;
    const std::vector<HCURSOR>& Cursors() const { return cursors_; }  // every SetCursor, in order
    const std::vector<TimerRecord>& Timers() const { return timers_; }
    const std::vector<RepaintRecord>& Repaints() const { return repaints_; }
    const std::vector<PresentRecord>& Presents() const { return presented_; }
    const Screen* ScreenOf(HWND hwnd) const;
    const std::vector<HWND>& MenuChanges() const { return menuChanges_; }  // windows whose menu changed
    const std::vector<HWND>& ControlChanges() const { return controlChanges_; }  // controls whose state changed
    void ClearRecords();

    // ---- core::Backend
    void WaitForEvents(std::uint64_t deadlineMs) override;
    void WindowTextChanged(HWND) override;
    void MenuChanged(HWND) override;
    void ControlChanged(HWND) override;
    void CursorChanged(HCURSOR) override;
    void Present(HWND, const core::FrameUpdate&) override;
    void RepaintRequested(HWND, BOOL erase) override;
    void TimerChanged(HWND, UINT_PTR id, UINT interval) override;
    core::ModalId OpenMessageBox(const core::MessageBoxRequest&) override;
    core::ModalId OpenFileDialog(const core::FileDialogRequest&) override;
    bool PollModal(core::ModalId, int* result, core::FileDialogResult* file) override;
    void CloseModal(core::ModalId) override;
    void DialogOpened(HWND dialog, HWND owner, const DialogTemplate&) override;
    void ClipboardChanged(const core::Bitmap*) override { system_.reset(); }
    bool ReadSystemClipboard(core::SystemClipboard* content) override;

private:
    struct Answer {
        enum Kind { Button, Refuse, LeaveOpen, File, Cancel } kind;
        bool fileDialog = false;  // which kind of modal the answer is for
        int button = 0;
        std::string path;
        DWORD filterIndex = 0;
    };
    struct OpenModal {
        core::ModalId id;
        std::string what;  // named in a StuckError
        bool fileDialog = false;
        bool answered = false;
        int result = 0;
        core::FileDialogResult file;
    };
    Answer TakeAnswer(const std::string& what, bool fileDialog);
    core::ModalId Open(OpenModal modal);
    void Key(HWND hwnd, WORD vk, bool down, bool alt);

    std::uint64_t now_ = 0;
    core::ModalId nextModal_ = 1;
    std::deque<std::function<void()>> steps_;
    std::deque<Answer> answers_;
    std::vector<OpenModal> open_;
    std::vector<MessageBoxRecord> boxes_;
    std::vector<FileDialogRecord> fileDialogs_;
    struct ScriptedDialog {
        int templateId;
        std::function<void(HWND)> action;
    };
    std::deque<ScriptedDialog> dialogScripts_;
    std::vector<DialogRecord> dialogs_;
    std::vector<TextRecord> texts_;
    bool keepTexts_ = true;
    std::vector<HCURSOR> cursors_;
    std::vector<TimerRecord> timers_;
    std::vector<RepaintRecord> repaints_;
    std::vector<PresentRecord> presented_;
    std::map<HWND, Screen> screens_;
    std::vector<HWND> menuChanges_;
    std::vector<HWND> controlChanges_;
    std::optional<core::SystemClipboard> system_;
};

}  // namespace win32::headless
