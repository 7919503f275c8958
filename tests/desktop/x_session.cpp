#include "tests/desktop/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace desktop {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(50);
// How long keys may take to show their effect before they count as lost. Sending them again costs
// a second press where the first was only slow, so on a busy machine this is long.
constexpr auto kLanding = std::chrono::milliseconds(5000);
// Keys that did reach a window that has long been shown are not lost: pressed again they would
// open a second window, so they are pressed again only when nothing came of them for long.
constexpr auto kNewWindowLanding = std::chrono::seconds(20);
// How long a window may take to take the keyboard.
constexpr auto kFocusTimeout = std::chrono::seconds(60);
// How long Xvfb may take to name its display, and how often it is started again when it ends
// first, as when another server took the same display at the same moment.
constexpr auto kServerTimeout = std::chrono::seconds(120);
constexpr int kServerTries = 3;

// A child started for the tests ends with them, even when they crash or are killed; false in the
// child when the tests have already ended.
bool EndWithParent(pid_t parent) { return prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && getppid() == parent; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ExitText(int code) {
    if (WIFEXITED(code)) return "ended with status " + std::to_string(WEXITSTATUS(code));
    if (WIFSIGNALED(code)) return std::string("was killed by ") + strsignal(WTERMSIG(code));
    return "ended";
}

std::string TempPath(const std::string& stem) {
    return (std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()))).string();
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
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

XServer::XServer() {
    for (int attempt = 0; attempt < kServerTries && installed_ && !Start(); ++attempt) {
    }
}

// -displayfd lets the server pick a free display and tell which once it takes clients; -noreset
// keeps it from resetting each time the program of a test has gone, while the next one connects.
bool XServer::Start() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        failure_ = "no pipe for Xvfb to name its display";
        return false;
    }
    const std::string log = TempPath("lumatrove-xvfb");
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        if (!EndWithParent(parent)) _exit(1);
        close(fds[0]);
        int fd = dup(fds[1]);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        std::string number = std::to_string(fd);
        std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", number.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", nullptr);
        _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        failure_ = "Xvfb could not be started";
        return false;
    }
    std::string number;
    bool answered = false, closed = false;
    auto end = std::chrono::steady_clock::now() + kServerTimeout;
    while (!answered && !closed) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd ready{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
        char c;
        closed = read(fds[0], &c, 1) != 1;
        if (!closed && c == '\n') answered = true;
        else if (!closed) number += c;
    }
    close(fds[0]);
    const std::string said = ReadAll(log);
    std::filesystem::remove(log);
    if (answered && !number.empty()) {
        display_ = ":" + number;
        return true;
    }
    // A server that closed the pipe without a number is on its way out.
    int code = 0;
    if (closed && WaitUntil([&] { return waitpid(pid_, &code, WNOHANG) == pid_; }, std::chrono::seconds(10))) {
        installed_ = !(WIFEXITED(code) && WEXITSTATUS(code) == 127);
        failure_ = "Xvfb " + ExitText(code) + " before it named its display: " + said;
    } else {
        failure_ = "Xvfb named no display within " + std::to_string(kServerTimeout.count()) + " s: " + said;
        Stop(pid_);
    }
    pid_ = -1;
    return false;
}

XServer::~XServer() { Stop(pid_); }

Program::Program(const XServer& x, const std::string& folder, const std::vector<std::string>& arguments,
                 const std::string& executable, const std::vector<std::pair<std::string, std::string>>& environment)
    : display_(x.Display()), output_(folder + ".output") {
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        if (!EndWithParent(parent) || chdir(folder.c_str()) != 0) _exit(127);
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        int out = open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char*> argv{const_cast<char*>(executable.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(executable.c_str(), argv.data());
        _exit(127);
    }
}

Program::~Program() {
    if (!status_) Stop(pid_);
    std::error_code ignored;
    std::filesystem::remove(output_, ignored);
}

bool Program::Alive() {
    if (status_) return false;
    int code = 0;
    if (pid_ > 0 && waitpid(pid_, &code, WNOHANG) != pid_) return true;
    status_ = pid_ > 0 && WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    ending_ = pid_ > 0 ? ExitText(code) : "could not be started";
    return false;
}

std::string Program::Ending() {
    if (Alive()) return {};
    return "the program " + ending_ + ", saying: " + ReadAll(output_);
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
        if (root_.empty()) return {};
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
            return !found.empty() || !Alive();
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
            return !found.empty() || !Alive();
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

std::string Program::Focused() {
    std::string window = X("xdotool getwindowfocus 2>/dev/null");
    if (!window.empty() && window.back() == '\n') window.pop_back();
    return window;
}

// xdotool presses nothing once the focus it waits for has not come; a window that still shows is
// given the keyboard again.
bool Program::Keys(const std::string& window, const std::string& keys) {
    return WaitUntil(
        [&] {
            int status = -1;
            Run(display_, "xdotool windowfocus --sync " + window + " key --delay 30 " + keys + " 2>/dev/null", &status);
            return status == 0 || Gone(window, std::chrono::milliseconds(0));
        },
        kFocusTimeout) &&
           !Gone(window, std::chrono::milliseconds(0));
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
            if (!Keys(window, keys)) return true;
            return !(found = NewWindow(known, kNewWindowLanding)).empty() || !Alive();
        },
        timeout);
    return found;
}

namespace {

// Two of the values xdotool tells of a window's geometry, by their names; false unless it told both.
bool Geometry(Program& program, const std::string& window, const std::string& first, int* a,
              const std::string& second, int* b) {
    std::istringstream in(program.X("xdotool getwindowgeometry --shell " + window + " 2>/dev/null"));
    *a = *b = 0;
    bool told[2] = {false, false};
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(first + "=", 0) == 0) told[0] = true, *a = std::atoi(line.c_str() + first.size() + 1);
        if (line.rfind(second + "=", 0) == 0) told[1] = true, *b = std::atoi(line.c_str() + second.size() + 1);
    }
    return told[0] && told[1];
}

}  // namespace

bool Program::Origin(const std::string& window, int* x, int* y) { return Geometry(*this, window, "X", x, "Y", y); }

bool Program::Size(const std::string& window, int* width, int* height) {
    return Geometry(*this, window, "WIDTH", width, "HEIGHT", height);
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
