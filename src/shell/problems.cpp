#include "shell/problems.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "ol/core/File.h"

namespace {

std::string failPrefix = "quorvane: ";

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
    if (ol::OutOfDescriptors()) return "too many open files";
    if (allegro_error[0] != '\0') return allegro_error;
    return "the X display '" + DisplayName() + "' cannot be reached";
}

std::string ScreenProblem() {
    if (ol::OutOfDescriptors()) return "too many open files";
    if (allegro_error[0] != '\0') return allegro_error;
    return "no suitable OpenGL mode";
}

std::string WindowName(int width, int height) {
    return "a window of " + std::to_string(width) + "x" + std::to_string(height);
}
