#include "shell/problems.h"

#include <allegro.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

std::string failPrefix = "quorvane: ";

// Run short of descriptors, the server's and the driver's calls fail in ways
// that name other causes; it is told by asking for one more.
bool OutOfDescriptors() {
    const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        close(probe);
        return false;
    }
    return errno == EMFILE || errno == ENFILE;
}

std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr ? display : "";
}

}  // namespace

void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", OnOneLine(failPrefix + what).c_str());
}

std::string OnOneLine(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    return line;
}

void Note(const std::string& what) { Fail(what); }

void SetFailPrefix(const std::string& prefix) { failPrefix = prefix; }

std::string ProgramProblem() {
    if (DisplayName().empty()) return "no X display (DISPLAY is not set)";
    if (OutOfDescriptors()) return "too many open files";
    if (allegro_error[0] != '\0') return allegro_error;
    return "the X display '" + DisplayName() + "' cannot be reached";
}

std::string ScreenProblem() {
    if (OutOfDescriptors()) return "too many open files";
    if (allegro_error[0] != '\0') return allegro_error;
    return "no suitable OpenGL mode";
}

std::string WindowName(int width, int height) {
    return "a window of " + std::to_string(width) + "x" + std::to_string(height);
}
