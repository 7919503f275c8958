/*
 * Keeps a progress line on standard error current by erasing it and writing it again; when
 * standard error is not a terminal, only messages come out, as plain lines.
 */
#include "batch/progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kBarWidth = 30;

void WriteAll(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

ProgressBar::ProgressBar(int total) : shown_(isatty(STDERR_FILENO) == 1), total_(total) { Draw(); }

void ProgressBar::Done(int done) {
    done_ = done;
    Draw();
}

void ProgressBar::Say(const std::string& line) {
    WriteAll((shown_ ? "\r\033[K" : "") + line + "\n");
    Draw();
}

void ProgressBar::Finish() {
    if (shown_) WriteAll("\n");
    // Later draws then do nothing, and a second call writes no newline.
    shown_ = false;
}

void ProgressBar::Draw() {
    if (!shown_) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // With 7 of 20 done, 7 * 30 / 20 gives 10 filled cells; a total of zero shows a full bar
    // instead of dividing by zero.
    const int filled = total_ ? done_ * kBarWidth / total_ : kBarWidth;
    char rate[32] = "";
    if (done_ > 0 && seconds > 0) std::snprintf(rate, sizeof rate, "  %.1f 枚/秒", done_ / seconds);
    WriteAll("\r\033[K[" + std::string(static_cast<std::size_t>(filled), '#') +
             std::string(static_cast<std::size_t>(kBarWidth - filled), '-') + "] " + std::to_string(done_) + "/" +
             std::to_string(total_) + " 枚" + rate);
}
