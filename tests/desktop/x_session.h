// A private X display for the desktop tests, the real program started on it, and a user's hands:
// xdotool for keys and windows, ImageMagick for screenshots, xclip for the clipboard.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

// Runs a shell command with DISPLAY set; its standard output, and its exit status in *status.
std::string Run(const std::string& display, const std::string& command, int* status = nullptr);
// Quotes a word for the shell.
std::string Quoted(const std::string& word);

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb At(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// An Xvfb server on a display of its own choosing, for as long as the object lives.
class XServer {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 1024;
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool Running() const { return !display_.empty(); }
    bool Installed() const { return installed_; }
    // Why the server is not running: what Xvfb said, or what it did not do in time.
    const std::string& Failure() const { return failure_; }
    const std::string& Display() const { return display_; }

private:
    bool Start();
    pid_t pid_ = -1;
    bool installed_ = true;
    std::string display_;
    std::string failure_;
};

// The program, started in a folder of its own that is also its home.
class Program {
public:
    // environment: variables set for the program beyond its display, home and configuration.
    Program(const XServer& x, const std::string& folder, const std::vector<std::string>& arguments = {},
            const std::string& executable = LUMATROVE_PROGRAM,
            const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Alive();
    pid_t Pid() const { return pid_; }
    // How the program ended and what it printed, for a failure's message; empty while it runs.
    std::string Ending();
    // The exit status once the program ended within the timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

    std::string X(const std::string& command) { return Run(display_, command); }
    // Every shown top-level window of the program.
    std::vector<std::string> Windows();
    // Waits for a shown window that is not among `known`; empty after the timeout or once the
    // program has ended.
    std::string NewWindow(const std::vector<std::string>& known, std::chrono::milliseconds timeout);
    std::string WindowNamed(const std::string& name, std::chrono::milliseconds timeout);
    bool Gone(const std::string& window, std::chrono::milliseconds timeout);
    std::string NameOf(const std::string& window);
    // The window that has the keyboard, as the server says.
    std::string Focused();
    // Gives a window the keyboard, as a click on it would, and presses keys there; false when the
    // window never took the keyboard, and so the keys were not pressed.
    bool Keys(const std::string& window, const std::string& keys);
    // Keys to whatever has the keyboard now (an open menu).
    void Press(const std::string& keys);
    void Type(const std::string& window, const std::string& text);
    // Keys sent to a window that has only just appeared can be lost, so these check that they
    // landed and send them again until they have. TypeInField replaces the text of the window's
    // focused field and reads it back through the clipboard; PressUntilGone presses keys at a
    // window until it is gone; PressUntilNewWindow until a window not among known shows, and
    // gives that window, or empty after the timeout.
    bool TypeInField(const std::string& window, const std::string& text, std::chrono::milliseconds timeout);
    bool PressUntilGone(const std::string& window, const std::string& keys, std::chrono::milliseconds timeout);
    std::string PressUntilNewWindow(const std::string& window, const std::string& keys,
                                    const std::vector<std::string>& known, std::chrono::milliseconds timeout);
    // The top-left corner of a window on the screen, and its size; false when the server told neither.
    bool Origin(const std::string& window, int* x, int* y);
    bool Size(const std::string& window, int* width, int* height);
    Screenshot Shoot();

private:
    std::string display_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string output_;
    std::string ending_;
    std::string root_;
};

}  // namespace desktop
