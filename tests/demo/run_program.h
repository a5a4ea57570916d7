#pragma once
// The demo program run from a test as a user runs it: its status, what it
// printed and what it said on standard error.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "text_lines.h"

namespace demo_run {

struct Result {
    int status = -1;
    std::string out, err;
};

// Runs the demo program with args (a shell fragment); env goes before it.
inline Result RunDemo(const std::string& args, const std::string& env = "") {
    char pattern[] = "/tmp/qv_demo_errXXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    Result r;
    FILE* pipe = popen((env + " " + QV_DEMO_BINARY + " " + args + " 2>" + pattern).c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int rc = pclose(pipe);
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(pattern);
    std::stringstream text;
    text << in.rdbuf();
    r.err = text.str();
    unlink(pattern);
    return r;
}

using qvtest::DigestOf;
using qvtest::Lines;

// A ship flying right with the button held, every third frame paused when
// asked.
inline Demo ShortDemo(int frames, bool pauses = false) {
    Demo demo;
    demo.header.seed = 12;
    DemoFrame f;
    f.delta = 1.0f;
    f.input.keys = IK_RIGHT;
    f.input.buttons = 1;
    f.input.mouseX = 700;
    f.input.mouseY = 300;
    demo.frames.assign(frames, f);
    for (int i = 0; pauses && i < frames; i += 3) demo.frames[i].input.paused = true;
    return demo;
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace demo_run
