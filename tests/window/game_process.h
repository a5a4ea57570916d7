#pragma once
// Runs the real game binary as a child process on the test's X display, finds
// its window and drives it as a player would: input through xdotool (real
// XTEST events), window facts and the close button through Xlib.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "text_lines.h"

namespace qvtest {

// The built programs under test, and the screenshot the game saves beside itself.
inline const std::filesystem::path kGame = QV_GAME_BINARY;
inline const std::filesystem::path kShot = kGame.parent_path() / "sshot.png";
inline const std::string kDemo = QV_DEMO_BINARY;

// Slow builds (sanitizers, software GL) start in seconds, not milliseconds.
constexpr double kStartSeconds = 90.0;
constexpr double kExitSeconds = 60.0;

inline std::string Shell(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// display, when given, is the X display to use instead of the test's own.
inline bool Xdo(const std::string& args, const std::string& display = "") {
    int status = -1;
    const std::string env = display.empty() ? "" : "DISPLAY=" + display + " ";
    Shell(env + "xdotool " + args + " 2>/dev/null", &status);
    return status == 0;
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A sanitizer report also ends a run with status 1, which must not pass for
// the game's own clean refusal or end.
inline void ExpectNoSanitizerReport(const std::string& text) {
    EXPECT_FALSE(Contains(text, "Sanitizer")) << text;
    EXPECT_FALSE(Contains(text, "runtime error")) << text;
}

// The lines the game itself wrote to standard error (the kit's start "ol: ").

inline std::vector<std::string> GameLines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text))
        if (line.rfind("quorvane: ", 0) == 0) lines.push_back(line);
    return lines;
}

// For tests that end run after run from outside and bound how long each takes:
// the processes this test starts from now on skip LeakSanitizer's exit scan,
// which adds seconds to every exit under the sanitizers and means nothing for a
// process cut off mid-frame. Clean ends elsewhere keep it.
inline void SkipLeakScanInChildren() {
    const char* now = std::getenv("ASAN_OPTIONS");
    const std::string options = now != nullptr ? now : "";
    setenv("ASAN_OPTIONS", (options + (options.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
}

inline void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Polls cond every 50 ms until it holds or the time is up.
template <class Cond>
bool WaitFor(double seconds, Cond cond) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        if (cond()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        Sleep(0.05);
    }
}

// A connection to the test's display for looking at and talking to windows.
class XConnection {
public:
    // To the named display, or the test's own.
    explicit XConnection(const std::string& name = "")
        : display(XOpenDisplay(name.empty() ? nullptr : name.c_str())) {}
    ~XConnection() {
        if (display != nullptr) XCloseDisplay(display);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    bool Ok() const { return display != nullptr; }
    Display* Raw() const { return display; }

    std::string Title(Window w) const {
        char* name = nullptr;
        std::string title;
        if (XFetchName(display, w, &name) && name != nullptr) title = name;
        if (name != nullptr) XFree(name);
        return title;
    }

    // Width and height of the window's drawable area; 0 x 0 if it is gone.
    std::pair<int, int> Size(Window w) const {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display, w, &a)) return {0, 0};
        return {a.width, a.height};
    }

    // What a window manager sends when the player clicks the close button.
    bool SendClose(Window w) const {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        const bool sent = XSendEvent(display, w, False, NoEventMask, &e) != 0;
        XSync(display, False);
        return sent;
    }

    // Whether a client listens for key presses on w: before, a key sent to
    // it is lost in the server.
    bool TakesKeys(Window w) const {
        XWindowAttributes a{};
        return XGetWindowAttributes(display, w, &a) && (a.all_event_masks & KeyPressMask) != 0;
    }

    // Whether keys typed now reach w: the focus is on it or inside it.
    bool HasFocus(Window w) const {
        Window at = None;
        int revert = 0;
        XGetInputFocus(display, &at, &revert);
        while (at != None && at != PointerRoot) {
            if (at == w) return true;
            Window root = None, parent = None, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, at, &root, &parent, &children, &count)) return false;
            if (children != nullptr) XFree(children);
            if (at == root) return false;
            at = parent;
        }
        return false;
    }

private:
    Display* display;
};

// The game as a child process. The destructor kills a child that is still
// running and releases any key or button left held, so a failing test never
// leaves a game or a stuck key behind for the next one.
class GameProcess {
public:
    GameProcess() {
        char pattern[] = "/tmp/qv_stderrXXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        stderrPath = pattern;
        char outPattern[] = "/tmp/qv_stdoutXXXXXX";
        const int outFd = mkstemp(outPattern);
        if (outFd >= 0) close(outFd);
        stdoutPath = outPattern;
    }
    ~GameProcess() {
        ReleaseInput();
        Kill();
        unlink(stderrPath.c_str());
        unlink(stdoutPath.c_str());
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Starts binary with args; the names in unsetEnv are removed from the
    // child's environment. Standard output and standard error are kept.
    bool Start(const std::vector<std::string>& args, const std::string& binary = QV_GAME_BINARY,
               const std::vector<std::string>& unsetEnv = {}) {
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            // As a shell in a terminal would start it, however the tests were
            // started (a background job ignores SIGINT and SIGQUIT).
            for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (const std::string& name : unsetEnv) unsetenv(name.c_str());
            if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
            const int err = open(stderrPath.c_str(), O_WRONLY | O_TRUNC);
            const int out = open(stdoutPath.c_str(), O_WRONLY | O_TRUNC);
            if (err >= 0) dup2(err, 2);
            if (out >= 0) dup2(out, 1);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(binary.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        return true;
    }

    bool Running() {
        if (pid <= 0) return false;
        int status = 0;
        rusage usage{};
        const pid_t r = wait4(pid, &status, WNOHANG, &usage);
        if (r == 0) return true;
        if (r == pid) Reap(status, usage);
        return false;
    }

    // The child's process id, 0 once it has ended.
    pid_t Pid() const { return pid; }

    // Sends sig to the child, if it still runs.
    bool Signal(int sig) { return Running() && kill(pid, sig) == 0; }

    // True once the child has a handler of its own for sig (its start-up
    // has reached the point where the game takes the signal over).
    bool Catches(int sig) {
        if (!Running()) return false;
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1u;
        return false;
    }

    // The exit status (128 + signal for a killed child), or -1 while it still
    // runs when the time is up.
    int WaitExit(double seconds = kExitSeconds) {
        WaitFor(seconds, [&] { return !Running(); });
        return pid > 0 ? -1 : exitStatus;
    }

    // The game's top-level window titled "Quorvane", or 0 if the child died
    // or none appeared in time.
    Window FindWindow(double seconds = kStartSeconds) {
        WaitFor(seconds, [&] {
            if (!Running()) return true;
            const std::string env = display.empty() ? "" : "DISPLAY=" + display + " ";
            std::istringstream ids(
                Shell(env + "xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null"));
            unsigned long id;
            while (ids >> id) window = id;
            return window != 0;
        });
        return window;
    }

    // Puts the pointer on the window's point (x, y) and gives it the keyboard.
    // Tried a few times: while another client's window takes or gives up the
    // focus, the server may refuse the request for a moment.
    bool Point(int x, int y) {
        const std::string w = std::to_string(window);
        for (int attempt = 1;; ++attempt) {
            if (Xdo("mousemove --window " + w + " " + std::to_string(x) + " " + std::to_string(y),
                    display) &&
                Xdo("windowfocus " + w, display))
                return true;
            if (attempt == 5) return false;
            Sleep(0.1);
        }
    }

    bool KeyDown(const std::string& key) {
        held.push_back(key);
        return Xdo("keydown " + key, display);
    }
    bool KeyUp(const std::string& key) { return Xdo("keyup " + key, display); }
    bool ButtonDown(int button) {
        buttons.push_back(button);
        return Xdo("mousedown " + std::to_string(button), display);
    }
    bool ButtonUp(int button) { return Xdo("mouseup " + std::to_string(button), display); }

    // Standard error and standard output so far.
    std::string Stderr() const { return ReadAll(stderrPath); }
    std::string Stdout() const { return ReadAll(stdoutPath); }

    void Kill() {
        if (!Running()) return;
        kill(pid, SIGKILL);
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) Reap(status, usage);
    }

    Window window = 0;
    // The X display the child and the input go to; empty: the test's own.
    std::string display;
    // The child's peak resident memory, once it has ended.
    long maxResidentKb = 0;

private:
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Reap(int status, const rusage& usage) {
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        maxResidentKb = usage.ru_maxrss;
        pid = 0;
    }
    void ReleaseInput() {
        for (const std::string& key : held) KeyUp(key);
        held.clear();
        for (int button : buttons) ButtonUp(button);
        buttons.clear();
    }

    pid_t pid = 0;
    int exitStatus = -1;
    std::string stderrPath;
    std::string stdoutPath;
    std::vector<std::string> held;
    std::vector<int> buttons;
};

}  // namespace qvtest
