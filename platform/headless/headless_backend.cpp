/*
 * Runs the core without a desktop: time stands still until it is moved by hand or by a script
 * step, and what the core shows is kept for a test to read back. When the core waits,
 * WaitForEvents runs one step from the front of the queue, and that step may inject input, move
 * the clock or answer a modal. A modal takes its scripted answer as it opens, then stays in a list
 * until PollModal hands over the result or CloseModal drops it. A wait without a step, or a modal
 * without a fitting answer, throws StuckError, so a test ends with a message instead of hanging.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>

namespace win32::headless {

namespace {

// Builds the lParam of a key message: bit 29 says Alt is held, bit 30 that the key was down
// before, bit 31 that it is being released. A plain release gives 0xC0000001, a press with Alt
// 0x20000001.
LPARAM KeyFlags(bool down, bool alt) {
    std::uint32_t flags = 1;  // repeat count
    if (alt) flags |= 1u << 29;
    if (!down) flags |= 1u << 30 | 1u << 31;
    return static_cast<LPARAM>(flags);
}

// The casts keep the low 16 bits, so a negative coordinate survives a drag out of the window: x =
// -1 is stored as 0xFFFF and reads back as -1 when taken as a signed short.
LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// A modal's owner counts as disabled when it or the top-level window that holds it is.
bool OwnerDisabled(HWND owner) {
    // Climbs from child to parent and ends after the first window without WS_CHILD. A null owner
    // skips the loop and counts as enabled.
    for (HWND h = owner; h; h = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr)
        if (!IsWindowEnabled(h)) return true;
    return false;
}

}  // namespace

HeadlessBackend::HeadlessBackend() = default;

HeadlessBackend::~HeadlessBackend() {
    // Another back end may have been set since, and that one must stay in place.
    if (core::GetBackend() == this) core::SetBackend(nullptr);
}

// ---------------------------------------------------------------- the script

void HeadlessBackend::ThenAdvanceToNextTimer() {
    // The deadline is looked up when the step runs, not when it is scripted, so timers set by
    // earlier steps count.
    Then([this] {
        std::uint64_t next = core::user::NextTimerDeadline();
        if (next == core::kNoDeadline) throw StuckError("a step advances the clock to the next timer, but no timer is set");
        // A deadline already past leaves the clock alone: at 500 ms with a deadline of 300 it
        // stays 500.
        now_ = std::max(now_, next);
    });
}

void HeadlessBackend::ThenAdvance(std::uint64_t ms) {
    Then([this, ms] { now_ += ms; });
}

// The deadline is ignored, since real time plays no part: a timer due in 50 ms does not end the
// wait unless a step moves the clock.
void HeadlessBackend::WaitForEvents(std::uint64_t) {
    if (steps_.empty()) {
        // Searched from the newest, so the message names the innermost modal still waiting.
        auto open = std::find_if(open_.rbegin(), open_.rend(), [](const OpenModal& m) { return !m.answered; });
        std::string waiting = open != open_.rend() ? "the " + open->what + " waits for an answer"
                                                   : "the message loop waits for input";
        throw StuckError(waiting + " at " + std::to_string(now_) + " ms, and no scripted step is left");
    }
    // The step leaves the queue before it runs, because it may add steps itself or reach this
    // function again through a nested loop; left at the front, it would run twice.
    std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    step();
}

// ---------------------------------------------------------------- scripted answers

void HeadlessBackend::AnswerMessageBox(int buttonId) { answers_.push_back(Answer{Answer::Button, false, buttonId, {}, 0}); }
// OpenMessageBox then returns 0 and adds no modal.
void HeadlessBackend::RefuseMessageBox() { answers_.push_back(Answer{Answer::Refuse, false, 0, {}, 0}); }
void HeadlessBackend::LeaveMessageBoxOpen() { answers_.push_back(Answer{Answer::LeaveOpen, false, 0, {}, 0}); }
void HeadlessBackend::AnswerFileDialog(std::string path, DWORD filterIndex) {
    answers_.push_back(Answer{Answer::File, true, 1, std::move(path), filterIndex});
}
void HeadlessBackend::CancelFileDialog() { answers_.push_back(Answer{Answer::Cancel, true, 0, {}, 0}); }
void HeadlessBackend::LeaveFileDialogOpen() { answers_.push_back(Answer{Answer::LeaveOpen, true, 0, {}, 0}); }

void HeadlessBackend::AnswerOpenModal(int result, std::string path) {
    // Answered modals stay listed until they are polled, so they are skipped here.
    auto open = std::find_if(open_.rbegin(), open_.rend(), [](const OpenModal& m) { return !m.answered; });
    if (open == open_.rend()) throw StuckError("a step answers a modal, but none is open");
    open->answered = true;
    open->result = result;
    // A path given for a message box is dropped. The filter index stays the one OpenFileDialog
    // took from the request.
    if (open->fileDialog) open->file.path = std::move(path);
}

bool HeadlessBackend::HasOpenModal() const {
    return std::any_of(open_.begin(), open_.end(), [](const OpenModal& m) { return !m.answered; });
}

// One queue serves both kinds of modal, so the script must list its answers in the order in which
// boxes and file dialogs open. A mismatch throws before the answer is taken.
HeadlessBackend::Answer HeadlessBackend::TakeAnswer(const std::string& what, bool fileDialog) {
    if (answers_.empty()) throw StuckError("the " + what + " opened with no scripted answer");
    if (answers_.front().fileDialog != fileDialog)
        throw StuckError("the " + what + " opened, but the next scripted answer is for a " +
                         (fileDialog ? "message box" : "file dialog"));
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

core::ModalId HeadlessBackend::Open(OpenModal modal) {
    // Replaces the placeholder 0 its callers pass. Numbering starts at 1, which keeps 0 free for a
    // refused box.
    modal.id = nextModal_++;
    open_.push_back(std::move(modal));
    return open_.back().id;
}

core::ModalId HeadlessBackend::OpenMessageBox(const core::MessageBoxRequest& request) {
    bool ownerDisabled = OwnerDisabled(request.owner);
    // Recorded before the answer is looked for, so a box that is refused or has no answer still
    // shows up in the records.
    boxes_.push_back(
        MessageBoxRecord{request.owner, request.text, request.caption, request.type, ownerDisabled, request.onTop});
    std::string what = "message box \"" + request.text + "\" (" + request.caption + ")";
    Answer answer = TakeAnswer(what, false);
    if (answer.kind == Answer::Refuse) return 0;
    // Only a Button answer counts as given at once; LeaveOpen leaves the modal pending until a
    // step calls AnswerOpenModal.
    OpenModal modal{0, what, false, answer.kind == Answer::Button, answer.button, {}};
    return Open(std::move(modal));
}

core::ModalId HeadlessBackend::OpenFileDialog(const core::FileDialogRequest& request) {
    bool ownerDisabled = OwnerDisabled(request.owner);
    fileDialogs_.push_back(FileDialogRecord{request, ownerDisabled});
    std::string what = std::string(request.save ? "save" : "open") + " file dialog (proposing \"" +
                       request.initialPath + "\")";
    Answer answer = TakeAnswer(what, true);
    // A file and a cancel are both answered at once, with results 1 and 0; only LeaveOpen keeps
    // the dialog pending.
    OpenModal modal{0, what, true, answer.kind != Answer::LeaveOpen, answer.kind == Answer::File ? 1 : 0, {}};
    modal.file.path = answer.path;
    // With 2 in the request, an answer of 0 keeps 2 and an answer of 3 gives 3.
    modal.file.filterIndex = answer.filterIndex ? answer.filterIndex : request.filterIndex;
    return Open(std::move(modal));
}

bool HeadlessBackend::PollModal(core::ModalId id, int* result, core::FileDialogResult* file) {
    auto it = std::find_if(open_.begin(), open_.end(), [&](const OpenModal& m) { return m.id == id; });
    // An unknown id, such as one already closed, counts as finished with result 0, so a caller
    // polling for it is not held up.
    if (it == open_.end()) {
        *result = 0;
        return true;
    }
    if (!it->answered) return false;
    *result = it->result;
    if (file) *file = it->file;
    // A result is handed over once; polling the same id again takes the branch for unknown ids.
    open_.erase(it);
    return true;
}

void HeadlessBackend::CloseModal(core::ModalId id) {
    open_.erase(std::remove_if(open_.begin(), open_.end(), [&](const OpenModal& m) { return m.id == id; }), open_.end());
}

// ---------------------------------------------------------------- injected input

void HeadlessBackend::Command(HWND hwnd, WORD id) { core::PostInput(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

void HeadlessBackend::Key(HWND hwnd, WORD vk, bool down, bool alt) {
    UINT message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    core::PostInput(hwnd, message, vk, KeyFlags(down, alt));
}

// The modifiers nest around the key: Ctrl+Shift+S posts Ctrl down, Shift down, S down, S up, Shift
// up, Ctrl up. Ctrl and Shift go out as plain key messages even when Alt is part of the stroke,
// since they enclose Alt's own press and release.
void HeadlessBackend::KeyDown(HWND hwnd, WORD vk, bool ctrl, bool shift, bool alt) {
    if (ctrl) Key(hwnd, VK_CONTROL, true, false);
    if (shift) Key(hwnd, VK_SHIFT, true, false);
    if (alt) Key(hwnd, VK_MENU, true, true);
    Key(hwnd, vk, true, alt);
    Key(hwnd, vk, false, alt);
    if (alt) Key(hwnd, VK_MENU, false, true);
    if (shift) Key(hwnd, VK_SHIFT, false, false);
    if (ctrl) Key(hwnd, VK_CONTROL, false, false);
}

void HeadlessBackend::MouseDown(HWND hwnd, int x, int y, WPARAM keys) {
    core::PostInput(hwnd, WM_LBUTTONDOWN, keys, Point(x, y));
}
void HeadlessBackend::MouseMove(HWND hwnd, int x, int y, WPARAM keys) {
    core::PostInput(hwnd, WM_MOUSEMOVE, keys, Point(x, y));
}
void HeadlessBackend::MouseUp(HWND hwnd, int x, int y, WPARAM keys) {
    core::PostInput(hwnd, WM_LBUTTONUP, keys, Point(x, y));
}
void HeadlessBackend::MiddleDown(HWND hwnd, int x, int y, WPARAM keys) {
    core::PostInput(hwnd, WM_MBUTTONDOWN, keys, Point(x, y));
}
void HeadlessBackend::MiddleUp(HWND hwnd, int x, int y, WPARAM keys) {
    core::PostInput(hwnd, WM_MBUTTONUP, keys, Point(x, y));
}
void HeadlessBackend::Wheel(HWND hwnd, int x, int y, int delta, WPARAM keys) {
    core::user::PostWheelInput(hwnd, keys, delta, x, y);
}
void HeadlessBackend::Scroll(HWND hwnd, int bar, WORD code, int position) {
    core::user::PostScrollInput(hwnd, bar, code, position);
}
void HeadlessBackend::CloseBox(HWND hwnd) { core::PostInput(hwnd, WM_CLOSE, 0, 0); }

void HeadlessBackend::ClickToolbar(HWND toolbar, int x, int y) {
    // The key state is 0 because the pointer arrives with no button held; the default would report
    // a drag.
    MouseMove(toolbar, x, y, 0);
    MouseDown(toolbar, x, y);
    MouseUp(toolbar, x, y);
    core::PostInput(toolbar, WM_MOUSELEAVE, 0, 0);
}

// GetKeyState sets the high bit of its SHORT for a key that is down, which makes it negative; the
// toggle state sits in the low bit and does not matter here.
bool HeadlessBackend::IsKeyDown(WORD vk) const { return GetKeyState(vk) < 0; }

bool HeadlessBackend::DropFiles(HWND hwnd, std::vector<std::string> paths) { return core::user::DropFiles(hwnd, std::move(paths)); }

bool HeadlessBackend::ReadSystemClipboard(core::SystemClipboard* content) {
    // Nothing is held before SetSystemClipboard or after ClipboardChanged; the caller's content is
    // then left untouched.
    if (!system_) return false;
    *content = *system_;
    return true;
}

// ---------------------------------------------------------------- records

std::vector<std::string> HeadlessBackend::TextsOf(HWND hwnd) const {
    std::vector<std::string> result;
    for (const TextRecord& t : texts_)
        if (t.hwnd == hwnd) result.push_back(t.text);
    return result;
}

// Empties only the records. The screens, clock, open modals, clipboard and everything still
// scripted stay, so a test can clear between two phases and go on.
void HeadlessBackend::ClearRecords() {
    boxes_.clear();
    fileDialogs_.clear();
    dialogs_.clear();
    texts_.clear();
    cursors_.clear();
    timers_.clear();
    repaints_.clear();
    presented_.clear();
    menuChanges_.clear();
    controlChanges_.clear();
}

void HeadlessBackend::WindowTextChanged(HWND hwnd) {
    // The notification carries only the handle, so the text is read back now, before a later
    // change replaces it.
    if (keepTexts_) texts_.push_back(TextRecord{hwnd, core::user::WindowText(hwnd)});
}
void HeadlessBackend::MenuChanged(HWND hwnd) { menuChanges_.push_back(hwnd); }
void HeadlessBackend::ControlChanged(HWND hwnd) { controlChanges_.push_back(hwnd); }
void HeadlessBackend::CursorChanged(HCURSOR cursor) { cursors_.push_back(cursor); }
void HeadlessBackend::Present(HWND hwnd, const core::FrameUpdate& update) {
    presented_.push_back(PresentRecord{hwnd, update.changed});
    Screen& screen = screens_[hwnd];
    // A new size starts from zeroed pixels, so whatever the frame does not list as changed stays 0
    // until a later frame lists it.
    if (screen.width != update.width || screen.height != update.height)
        screen = Screen{update.width, update.height,
                        std::vector<std::uint32_t>(static_cast<std::size_t>(update.width) * update.height)};
    // Copies only the listed rectangles, which must lie inside the frame, so an area the core
    // forgot to report keeps its old pixels here. Source rows are stride apart, screen rows width
    // apart: with stride 104 and width 100, row 2 from column 5 is read at 213 and written at 205.
    for (const RECT& r : update.changed)
        for (LONG y = r.top; y < r.bottom; ++y)
            std::copy(update.pixels + y * update.stride + r.left, update.pixels + y * update.stride + r.right,
                      screen.pixels.begin() + static_cast<std::ptrdiff_t>(y) * screen.width + r.left);
}

// Null until the window's first Present. Being a std::map, screens_ keeps the pointer valid while
// other windows are added.
const Screen* HeadlessBackend::ScreenOf(HWND hwnd) const {
    auto it = screens_.find(hwnd);
    return it == screens_.end() ? nullptr : &it->second;
}
void HeadlessBackend::RepaintRequested(HWND hwnd, BOOL erase) { repaints_.push_back(RepaintRecord{hwnd, erase}); }
void HeadlessBackend::TimerChanged(HWND hwnd, UINT_PTR id, UINT interval) {
    timers_.push_back(TimerRecord{hwnd, id, interval});
}

}  // namespace win32::headless
