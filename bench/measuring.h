#pragma once
// What the benchmark programs share: clocks, medians, swap interval 0, and
// running a configuration as a child process that prints one RESULT line.
#include <GL/glx.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double Cpu(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}
inline double ThreadCpu() { return Cpu(CLOCK_THREAD_CPUTIME_ID); }
// All threads of the process: the GL driver shades pixels on its own threads.
inline double ProcessCpu() { return Cpu(CLOCK_PROCESS_CPUTIME_ID); }

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Frames as fast as they go, not at the display's pace.
inline void SwapIntervalZero() {
    Display* dpy = glXGetCurrentDisplay();
    if (dpy == nullptr) return;
    using Ext = void (*)(Display*, GLXDrawable, int);
    if (auto fn = reinterpret_cast<Ext>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT"))))
        fn(dpy, glXGetCurrentDrawable(), 0);
    using Mesa = int (*)(unsigned);
    if (auto fn = reinterpret_cast<Mesa>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA"))))
        fn(0);
}

// The key=value pairs of the first "RESULT " line in a child's output.
inline std::map<std::string, double> ParseResult(const std::string& out) {
    std::map<std::string, double> m;
    const size_t at = out.find("RESULT ");
    if (at == std::string::npos) return m;
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at + 7, end - at - 7);
    size_t pos = 0;
    while (pos < line.size()) {
        size_t sp = line.find(' ', pos);
        if (sp == std::string::npos) sp = line.size();
        const std::string kv = line.substr(pos, sp - pos);
        const size_t eq = kv.find('=');
        if (eq != std::string::npos) m[kv.substr(0, eq)] = std::atof(kv.c_str() + eq + 1);
        pos = sp + 1;
    }
    return m;
}

// A configuration's standard output, run through the shell.
inline std::string RunChild(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
    return out;
}

// This program's own path, to run its children; fallback where it cannot be read.
inline std::string Self(const char* fallback) {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : fallback;
}

}  // namespace bench
