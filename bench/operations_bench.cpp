// Every image command of the program on a 4000 x 3000 image, run as the user runs it through the
// headless back end (frame, progress text per column and all), beside OpenCV's closest equivalent on
// the same pixels in one thread. Each iteration runs both, so "ratio" (program over OpenCV) compares
// them under the same load. The context line says which instruction set the program's loops use;
// LUMATROVE_ISA=baseline keeps them on baseline x86-64.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/shell.h"
#include "bench/opened_program.h"
#include "bench/side_by_side.h"
#include "imaging/adjustments.h"
#include "imaging/instruction_sets.h"
#include "imaging/layer_blend.h"
#include "imaging/operation_frame.h"
#include "platform/headless/headless_backend.h"
#include "program/app_state.h"
#include "program/commands.h"
#include "resources/resource_ids.h"
#include "tests/support/core_inspection.h"
#include "tests/support/program_start.h"

using namespace win32;

namespace {

using Clock = std::chrono::steady_clock;

// Times the program's command and OpenCV's equivalent once per iteration, the command as the
// benchmark's own time. Each starts with empty caches: what the program copied while it waited
// would otherwise hand its command a warm image. A command with a dialog may set answeredAt
// when the user's answer is given: its time then runs from there, and the whole command's time
// is reported apart.
void SideBySide(benchmark::State& state, const std::function<void()>& command, const std::function<void()>& peer,
                Clock::time_point* answeredAt = nullptr) {
    double programSeconds = 0, peerSeconds = 0, wholeSeconds = 0;
    HandleWhatIsDue();
    for (auto _ : state) {
        EmptyCaches();
        auto start = Clock::now();
        if (answeredAt) *answeredAt = start;
        command();
        auto finished = Clock::now();
        wholeSeconds += std::chrono::duration<double>(finished - start).count();
        if (answeredAt) start = *answeredAt;
        EmptyCaches();
        auto middle = Clock::now();
        peer();
        auto end = Clock::now();
        double commandTime = std::chrono::duration<double>(finished - start).count();
        state.SetIterationTime(commandTime);
        programSeconds += commandTime;
        peerSeconds += std::chrono::duration<double>(end - middle).count();
        HandleWhatIsDue();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["opencv_ms"] = peerSeconds / n * 1000;
    state.counters["ratio"] = programSeconds / peerSeconds;
    if (answeredAt) state.counters["with_dialog_ms"] = wholeSeconds / n * 1000;
}

void Command(benchmark::State& state, WORD id, const std::function<void()>& peer) {
    Program& p = TheProgram();
    App.StartX = App.StartY = 0;
    App.EndX = kWidth;
    App.EndY = kHeight;
    SideBySide(state, [&] { DispatchCommand(p.window, id); }, peer);
}

// The command with its dialog answered as a user would: sliders set, then OK, timed from OK.
void CommandWithDialog(benchmark::State& state, WORD id, int dialog, std::vector<std::pair<int, int>> sliders,
                       const std::function<void()>& peer) {
    Program& p = TheProgram();
    App.StartX = App.StartY = 0;
    App.EndX = kWidth;
    App.EndY = kHeight;
    Clock::time_point answeredAt;
    SideBySide(
        state,
        [&] {
            p.backend->OnDialog(dialog, [&](HWND d) {
                for (auto [slider, position] : sliders) SendDlgItemMessageA(d, slider, TBM_SETPOS, TRUE, position);
                answeredAt = Clock::now();
                p.backend->Click(d, IDOK);
            });
            DispatchCommand(p.window, id);
        },
        peer, &answeredAt);
}

// The opened image's pixels for OpenCV: rows of red, green, blue, 0.
cv::Mat& Image() {
    static cv::Mat image = [] {
        TheProgram();
        cv::Mat rows(kHeight, kWidth, CV_8UC4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) rows.at<std::uint32_t>(y, x) = GetPixel(App.WorkSurface, x, y);
        return rows;
    }();
    return image;
}
cv::Mat& Output() {
    static cv::Mat output(kHeight, kWidth, CV_8UC4);
    return output;
}

void Kernel3x3(const float (&weights)[9]) {
    cv::filter2D(Image(), Output(), -1, cv::Mat(3, 3, CV_32F, const_cast<float*>(weights)), cv::Point(-1, -1), 0,
                 cv::BORDER_CONSTANT);
}

void Transform(const float (&matrix)[16]) {
    cv::transform(Image(), Image(), cv::Mat(4, 4, CV_32F, const_cast<float*>(matrix)));
}

constexpr float kSharpen[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
constexpr float kEdge[9] = {0, 1, 0, 1, -3, 1, 0, 1, 0};
constexpr float kEngrave[9] = {2, 1, 0, 1, 1, -1, 0, -1, -2};
constexpr float kSepia[16] = {0.367f, 0.367f, 0.367f, 0, 0.3f, 0.3f, 0.3f, 0, 0.233f, 0.233f, 0.233f, 0, 0, 0, 0, 1};

void Blur(benchmark::State& s) {
    Command(s, ID_FILTER_BLUR,
            [] { cv::blur(Image(), Output(), cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_CONSTANT); });
}
void Sharpen(benchmark::State& s) { Command(s, ID_FILTER_SHARPEN, [] { Kernel3x3(kSharpen); }); }
void EdgeEmphasis(benchmark::State& s) { Command(s, ID_FILTER_EDGE, [] { Kernel3x3(kEdge); }); }
void Engrave(benchmark::State& s) { Command(s, ID_FILTER_ENGRAVE, [] { Kernel3x3(kEngrave); }); }
void Invert(benchmark::State& s) { Command(s, ID_IMAGE_INVERT, [] { cv::bitwise_not(Image(), Image()); }); }
// cv::transform with weights of a third is the same arithmetic, but the fixed-point luma of
// cvtColor, there and back, is the faster peer.
void Grayscale(benchmark::State& s) {
    Command(s, ID_IMAGE_GRAYSCALE, [] {
        static cv::Mat grey(kHeight, kWidth, CV_8UC1);
        cv::cvtColor(Image(), grey, cv::COLOR_RGBA2GRAY);
        cv::cvtColor(grey, Image(), cv::COLOR_GRAY2RGBA);
    });
}
void Sepia(benchmark::State& s) { Command(s, ID_IMAGE_SEPIA, [] { Transform(kSepia); }); }
void ExtractRed(benchmark::State& s) {
    Command(s, ID_EXTRACT_RED, [] { cv::bitwise_and(Image(), cv::Scalar(255, 0, 0, 0), Image()); });
}
void ExtractGreen(benchmark::State& s) {
    Command(s, ID_EXTRACT_GREEN, [] { cv::bitwise_and(Image(), cv::Scalar(0, 255, 0, 0), Image()); });
}
void ExtractBlue(benchmark::State& s) {
    Command(s, ID_EXTRACT_BLUE, [] { cv::bitwise_and(Image(), cv::Scalar(0, 0, 255, 0), Image()); });
}
// The offset is added to the packed value, so the peer adds to 32-bit pixels and caps them.
void Magic(benchmark::State& s) {
    Command(s, ID_FILTER_MAGIC, [] {
        cv::Mat packed(kHeight, kWidth, CV_32S, Image().data);
        cv::add(packed, cv::Scalar(41), packed);
        cv::min(packed, cv::Scalar(0xFFFFFF), packed);
    });
}
void Brightness(benchmark::State& s) {
    App.ApplyToSelection = 0;
    CommandWithDialog(s, ID_IMAGE_BRIGHTNESS, IDD_BRIGHTNESS, {{IDC_BRIGHTNESS_SLIDER, 50}},
                      [] { cv::add(Image(), cv::Scalar(50, 50, 50, 0), Image()); });
}
void ColorBalance(benchmark::State& s) {
    App.ApplyToSelection = 0;
    CommandWithDialog(s, ID_IMAGE_COLORBALANCE, IDD_COLORBALANCE,
                      {{IDC_RED_SLIDER, 100}, {IDC_GREEN_SLIDER, 0}, {IDC_BLUE_SLIDER, -100}},
                      // A negative scalar sends cv::add to a slow path; a saturating add of the raised
                      // channels and a subtraction of the lowered ones gives the same pixels sooner.
                      [] {
                          cv::add(Image(), cv::Scalar(100, 0, 0, 0), Image());
                          cv::subtract(Image(), cv::Scalar(0, 0, 100, 0), Image());
                      });
}

// The blend's pixel loop, with the layer picture put into SourceSurface by one layer command first:
// the command itself mostly loads a BMP file, which the whole-command figure below shows.
void LayerBlendLoop(benchmark::State& s) {
    Program& p = TheProgram();
    App.StartX = App.StartY = 0;
    App.EndX = kWidth;
    App.EndY = kHeight;
    p.backend->AnswerFileDialog(p.folder + "/layer.bmp");
    DispatchCommand(p.window, ID_IMAGE_LAYER);
    static cv::Mat layer = Image().clone();
    SideBySide(
        s, [] { VisitColumns(RegionToVisit(Region::Selection), nullptr, BlendColumn); },
        [] { cv::addWeighted(layer, 0.5, Image(), 0.5, 0, Image()); });
}

// The file commands beside OpenCV reading or writing the same file: Open (two loads, or one and a
// copy) against one imread; the layer command against reading the picture, converting it to the
// program's 4-channel pixels and blending; Save against imwrite and an fsync.
void LayerCommand(benchmark::State& s) {
    Program& p = TheProgram();
    App.StartX = App.StartY = 0;
    App.EndX = kWidth;
    App.EndY = kHeight;
    const std::string layer = p.folder + "/layer.bmp";
    SideBySide(
        s,
        [&] {
            p.backend->AnswerFileDialog(layer);
            DispatchCommand(p.window, ID_IMAGE_LAYER);
        },
        [&] {
            static cv::Mat converted;
            cv::cvtColor(cv::imread(layer, cv::IMREAD_UNCHANGED), converted, cv::COLOR_BGR2RGBA);
            cv::addWeighted(converted, 0.5, Image(), 0.5, 0, Image());
        });
}
void Open(benchmark::State& s) {
    Program& p = TheProgram();
    const std::string image = p.folder + "/image.bmp";
    SideBySide(
        s,
        [&] {
            App.Modified = 0;
            p.backend->AnswerFileDialog(image);
            DispatchCommand(p.window, ID_FILE_OPEN);
        },
        [&] { benchmark::DoNotOptimize(cv::imread(image, cv::IMREAD_UNCHANGED)); });
}
void Save(benchmark::State& s) {
    Program& p = TheProgram();
    static cv::Mat rows;
    cv::cvtColor(Image(), rows, cv::COLOR_RGBA2BGR);
    const std::string peer = p.folder + "/opencv.bmp";
    SideBySide(
        s,
        [&] {
            p.backend->AnswerFileDialog(p.folder + "/saved.bmp");
            p.backend->AnswerMessageBox(IDYES);  // replace the file of the iteration before
            DispatchCommand(p.window, ID_FILE_SAVE);
        },
        [&] { side_by_side::WriteAndSync(peer, rows); });
}

// Figures without a budget, so that nothing regresses unseen.
void Figure(benchmark::State& state, const std::function<void()>& command) {
    HandleWhatIsDue();
    for (auto _ : state) {
        auto start = Clock::now();
        command();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        HandleWhatIsDue();
    }
}
void Copy(benchmark::State& s) { Figure(s, [] { DispatchCommand(TheProgram().window, ID_EDIT_COPY); }); }
// The frame's per-column texts of a 4000-column command alone, through the status bar.
void ProgressTexts(benchmark::State& s) {
    Figure(s, [] {
        ProgressText shown{};
        for (int x = 0; x <= kWidth; ++x) ShowColumnProgress(shown, "色の反転... %d%%", x * 100 / kWidth);
    });
}
// The three zoom commands, each with the paint it asks for.
void Zoom(benchmark::State& s) {
    Figure(s, [] {
        for (WORD id : {ID_ZOOM_50, ID_ZOOM_200, ID_ZOOM_100}) {
            DispatchCommand(TheProgram().window, id);
            HandleWhatIsDue();
        }
    });
}

void Context() {
    benchmark::AddCustomContext("program instruction set", UseAvx2() ? "AVX2" : "baseline x86-64");
    cv::setNumThreads(1);
}
const int kContext = (Context(), 0);

}  // namespace

#define LUMATROVE_OPERATION(f) BENCHMARK(f)->Name("Operation/" #f)->UseManualTime()->Unit(benchmark::kMillisecond)
#define LUMATROVE_FILE(f) BENCHMARK(f)->Name("File/" #f)->UseManualTime()->Unit(benchmark::kMillisecond)
#define LUMATROVE_FIGURE(f) BENCHMARK(f)->Name("Figure/" #f)->UseManualTime()->Unit(benchmark::kMillisecond)
LUMATROVE_OPERATION(Blur);
LUMATROVE_OPERATION(Sharpen);
LUMATROVE_OPERATION(EdgeEmphasis);
LUMATROVE_OPERATION(Engrave);
LUMATROVE_OPERATION(Invert);
LUMATROVE_OPERATION(Grayscale);
LUMATROVE_OPERATION(Sepia);
LUMATROVE_OPERATION(ExtractRed);
LUMATROVE_OPERATION(ExtractGreen);
LUMATROVE_OPERATION(ExtractBlue);
LUMATROVE_OPERATION(Magic);
LUMATROVE_OPERATION(Brightness);
LUMATROVE_OPERATION(ColorBalance);
LUMATROVE_OPERATION(LayerBlendLoop);
LUMATROVE_FILE(LayerCommand);
LUMATROVE_FILE(Open);
LUMATROVE_FILE(Save);
LUMATROVE_FIGURE(Copy);
LUMATROVE_FIGURE(Zoom);
LUMATROVE_FIGURE(ProgressTexts);
