// The batch's progress on a terminal: a bar, the files done and the rate, redrawn in place.
#pragma once

#include <chrono>
#include <string>

class ProgressBar {
public:
    // Draws only when standard error is a terminal.
    explicit ProgressBar(int total);
    void Done(int done);
    // A line above the bar, which is then drawn again.
    void Say(const std::string& line);
    void Finish();

private:
    void Draw();
    bool shown_;
    int total_;
    int done_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
