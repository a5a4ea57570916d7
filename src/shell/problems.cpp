#include "shell/problems.h"

#include <allegro.h>

namespace {

std::string failPrefix = "quorvane: ";

}  // namespace

void Fail(const std::string& what) { SayFailure(failPrefix + what); }

void SetFailPrefix(const std::string& prefix) { failPrefix = prefix; }

std::string ScreenProblem() {
    if (allegro_error[0] != '\0') return allegro_error;
    return "no suitable OpenGL mode";
}

std::string WindowName(int width, int height) {
    return "a window of " + std::to_string(width) + "x" + std::to_string(height);
}
