/*
 * Writes failure lines to stderr and picks the one line that tells why the program could not
 * start.
 */
#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "ol/core/File.h"
#include "shell/problems.h"

namespace {

std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr ? display : "";
}

}  // namespace

void SayFailure(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

std::string ProgramProblem() {
    // An unset and an empty DISPLAY both arrive here as "", so both give this line.
    if (DisplayName().empty()) return "no X display (DISPLAY is not set)";
    if (ol::OutOfDescriptors()) return "too many open files";
    if (allegro_error[0] != '\0') return allegro_error;
    return "the X display '" + DisplayName() + "' cannot be reached";
}
