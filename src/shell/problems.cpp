/*
 * Words the programs' messages and hands them on. Fail and Note share one path: the prefix is
 * joined first and the whole then flattened, so a line break in the prefix is escaped too.
 */
#include "shell/problems.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "ol/core/File.h"

namespace {

std::string failPrefix = "quorvane: ";

}  // namespace

void Fail(const std::string& what) { SayFailure(OnOneLine(failPrefix + what)); }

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

std::string ScreenProblem() {
    // The first cause that applies is given; the fixed text serves when Allegro left its error
    // string empty.
    if (ol::OutOfDescriptors()) return "too many open files";
    if (allegro_error[0] != '\0') return allegro_error;
    return "no suitable OpenGL mode";
}

std::string WindowName(int width, int height) {
    return "a window of " + std::to_string(width) + "x" + std::to_string(height);
}
