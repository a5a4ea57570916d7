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

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The value of the "digest ..." line, or empty.
inline std::string DigestOf(const std::string& out) {
    for (const std::string& line : Lines(out))
        if (line.rfind("digest ", 0) == 0) return line.substr(7);
    return "";
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace demo_run
