#include "tests/desktop/x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace desktop {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(50);
// How long keys may take to show their effect before they count as lost.
constexpr auto kLanding = std::chrono::milliseconds(2000);

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 40; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(kPoll);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Run(const std::string& display, const std::string& command, int* status) {
    std::string full = "DISPLAY=" + display + " " + command;
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) return {};
    std::string output;
    char buffer[65536];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    int code = pclose(pipe);
    if (status) *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    return output;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(kPoll);
    }
}

// -displayfd lets the server pick a free display and tell which.
XServer::XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        Stop(pid_);
        pid_ = -1;
        return;
    }
    display_ = ":" + number;
}

XServer::~XServer() { Stop(pid_); }

Program::Program(const XServer& x, const std::string& folder, const std::vector<std::string>& arguments,
                 const std::string& executable, const std::vector<std::pair<std::string, std::string>>& environment)
    : display_(x.Display()) {
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(executable.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(executable.c_str(), argv.data());
        _exit(127);
    }
}

Program::~Program() {
    if (!status_) Stop(pid_);
}

bool Program::Alive() {
    if (status_) return false;
    int code = 0;
    if (waitpid(pid_, &code, WNOHANG) != pid_) return true;
    status_ = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    return false;
}

std::optional<int> Program::WaitForExit(std::chrono::milliseconds timeout) {
    WaitUntil([&] { return !Alive(); }, timeout);
    return status_;
}

// xdotool's search by process counts the root window among the program's windows: taken for a
// window that had yet to appear, it would never close.
std::vector<std::string> Program::Windows() {
    if (root_.empty()) {
        if (Display* display = XOpenDisplay(display_.c_str())) {
            root_ = std::to_string(DefaultRootWindow(display));
            XCloseDisplay(display);
        }
    }
    std::vector<std::string> windows =
        Lines(X("xdotool search --onlyvisible --pid " + std::to_string(pid_) + " '' 2>/dev/null"));
    std::erase(windows, root_);
    return windows;
}

std::string Program::NewWindow(const std::vector<std::string>& known, std::chrono::milliseconds timeout) {
    std::string found;
    WaitUntil(
        [&] {
            for (const std::string& w : Windows())
                if (std::find(known.begin(), known.end(), w) == known.end()) found = w;
            return !found.empty();
        },
        timeout);
    return found;
}

std::string Program::WindowNamed(const std::string& name, std::chrono::milliseconds timeout) {
    std::string found;
    WaitUntil(
        [&] {
            for (const std::string& w : Windows())
                if (NameOf(w) == name) found = w;
            return !found.empty();
        },
        timeout);
    return found;
}

bool Program::Gone(const std::string& window, std::chrono::milliseconds timeout) {
    return WaitUntil(
        [&] {
            std::vector<std::string> shown = Windows();
            return std::find(shown.begin(), shown.end(), window) == shown.end();
        },
        timeout);
}

std::string Program::NameOf(const std::string& window) {
    std::string name = X("xdotool getwindowname " + window + " 2>/dev/null");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

void Program::Keys(const std::string& window, const std::string& keys) {
    X("xdotool windowfocus --sync " + window + " key --delay 30 " + keys);
}

void Program::Press(const std::string& keys) { X("xdotool key --delay 30 " + keys); }

void Program::Type(const std::string& window, const std::string& text) {
    X("xdotool windowfocus --sync " + window + " type --delay 10 " + Quoted(text));
}

bool Program::TypeInField(const std::string& window, const std::string& text, std::chrono::milliseconds timeout) {
    return WaitUntil(
        [&] {
            Keys(window, "ctrl+a");
            Type(window, text);
            Keys(window, "ctrl+a ctrl+c");
            return WaitUntil([&] { return X("xclip -selection clipboard -o 2>/dev/null") == text; }, kLanding);
        },
        timeout);
}

bool Program::PressUntilGone(const std::string& window, const std::string& keys, std::chrono::milliseconds timeout) {
    return WaitUntil(
        [&] {
            if (Gone(window, std::chrono::milliseconds(0))) return true;
            Keys(window, keys);
            return Gone(window, kLanding);
        },
        timeout);
}

std::string Program::PressUntilNewWindow(const std::string& window, const std::string& keys,
                                         const std::vector<std::string>& known, std::chrono::milliseconds timeout) {
    std::string found;
    WaitUntil(
        [&] {
            Keys(window, keys);
            return !(found = NewWindow(known, kLanding)).empty();
        },
        timeout);
    return found;
}

namespace {

// Two of the values xdotool tells of a window's geometry, by their names.
void Geometry(Program& program, const std::string& window, const std::string& first, int* a,
              const std::string& second, int* b) {
    std::istringstream in(program.X("xdotool getwindowgeometry --shell " + window));
    *a = *b = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(first + "=", 0) == 0) *a = std::atoi(line.c_str() + first.size() + 1);
        if (line.rfind(second + "=", 0) == 0) *b = std::atoi(line.c_str() + second.size() + 1);
    }
}

}  // namespace

void Program::Origin(const std::string& window, int* x, int* y) { Geometry(*this, window, "X", x, "Y", y); }

void Program::Size(const std::string& window, int* width, int* height) {
    Geometry(*this, window, "WIDTH", width, "HEIGHT", height);
}

Screenshot Program::Shoot() {
    Screenshot shot;
    std::string raw = X("import -window root -depth 8 rgb:- 2>/dev/null");
    if (raw.size() != static_cast<std::size_t>(XServer::kWidth) * XServer::kHeight * 3) return shot;
    shot.width = XServer::kWidth;
    shot.height = XServer::kHeight;
    shot.rgb.assign(raw.begin(), raw.end());
    return shot;
}

}  // namespace desktop
