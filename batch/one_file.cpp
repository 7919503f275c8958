/*
 * Drives the ordinary program through one file without a display. ProcessOneFile installs a
 * headless backend, and Process starts a hidden window, opens the input, runs the steps and saves.
 * Dialogs are answered by callbacks set up beforehand, and a message box leaves its text in the
 * backend's reason, which is checked after opening and after each step. The first failure ends the
 * run before anything is saved.
 */
#include "batch/one_file.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

#include "app/main_window.h"
#include "app/shell.h"
#include "platform/core/backend.h"
#include "platform/headless/headless_backend.h"
#include "program/app_state.h"
#include "resources/resource_ids.h"
#include "resources/resource_script.h"
#include "storage/bitmap_files.h"

using namespace win32;

namespace {

// The headless desktop, where every message box the program shows is a failure of this file: it
// is answered at once and its text kept as the reason.
class BatchBackend final : public headless::HeadlessBackend {
public:
    core::ModalId OpenMessageBox(const core::MessageBoxRequest& request) override {
        // Keeps the first message, so a later one cannot hide where the trouble began.
        if (reason.empty()) reason = request.text;
        AnswerMessageBox(IDOK);
        return HeadlessBackend::OpenMessageBox(request);
    }
    std::string reason;
};

// The slider positions the dialog takes, then OK, as a user would.
void AnswerDialog(BatchBackend& backend, int dialog, std::vector<std::pair<int, int>> sliders) {
    // The callback runs after this function has returned, so it holds its own copy of the sliders.
    // The backend is held by reference and has to outlive the step.
    backend.OnDialog(dialog, [&backend, sliders](HWND d) {
        for (auto [slider, position] : sliders) SendDlgItemMessageA(d, slider, TBM_SETPOS, TRUE, position);
        backend.Click(d, IDOK);
    });
}

// The answer must be ready before the command is dispatched, because the dialog opens inside the
// handler. Operations without values go straight to the command.
void RunStep(BatchBackend& backend, HWND window, const OperationStep& step) {
    const int* v = step.offsets;
    switch (step.operation->values) {
    case OperationValues::None: break;
    case OperationValues::Offset: AnswerDialog(backend, IDD_BRIGHTNESS, {{IDC_BRIGHTNESS_SLIDER, v[0]}}); break;
    case OperationValues::ThreeOffsets:
        AnswerDialog(backend, IDD_COLORBALANCE, {{IDC_RED_SLIDER, v[0]}, {IDC_GREEN_SLIDER, v[1]}, {IDC_BLUE_SLIDER, v[2]}});
        break;
    case OperationValues::LayerFile: backend.AnswerFileDialog(step.layerPath); break;
    }
    DispatchCommand(window, step.operation->command);
}

std::string Process(BatchBackend& backend, const std::string& input, const std::vector<OperationStep>& steps,
                    const std::string& output) {
    App.SplashShown = 1;  // a batch shows no about box
    // Hidden: nothing is painted while the dialogs' loops run.
    HWND window = StartMainWindow(CreateModuleInstance(&kResourceScript), SW_HIDE);
    if (!window) return "プログラムを始められませんでした";
    OpenNamedImageFile(window, input.c_str());
    // Opening can fail with a message or just leave no image, so both are tested.
    if (!backend.reason.empty() || !App.ImageBitmap) return backend.reason.empty() ? "開けませんでした" : backend.reason;
    for (const OperationStep& step : steps) {
        RunStep(backend, window, step);
        // The operation's name goes in front, to show which step of the list failed.
        if (!backend.reason.empty()) return std::string(step.operation->name) + ": " + backend.reason;
    }
    // Cleared so that an old error is not blamed on the save; if it stays 0, the message leaves
    // out the system's text.
    errno = 0;
    if (SaveImageByName(output.c_str())) return {};
    // Copied at once, since building the message could change errno.
    const int error = errno;
    return output + " に保存できませんでした" + (error ? std::string(" (") + std::strerror(error) + ")" : "");
}

}  // namespace

std::string ProcessOneFile(const std::string& input, const std::vector<OperationStep>& steps, const std::string& output) {
    BatchBackend backend;
    core::SetBackend(&backend);
    // A program left waiting for input, or out of memory, becomes a reason like any other failure.
    try {
        return Process(backend, input, steps, output);
    } catch (const headless::StuckError& stuck) {
        return std::string("プログラムが入力を待ちました: ") + stuck.what();
    } catch (const std::bad_alloc&) {
        return "メモリが足りません";
    }
}
