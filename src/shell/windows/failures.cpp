// The game is a windowed program: started from a console, it writes there;
// started from the Start menu or Explorer, it has none, and a failure's line
// goes to a message box.
#include <allegro.h>
#include <winalleg.h>

#include <cstdio>

#include "ol/core/windows/Wide.h"
#include "ol/core/File.h"
#include "shell/problems.h"

namespace {

bool Usable(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// Standard error as given (redirected, or Wine's), else the console of the
// command line that started the game, if any. Asked once, as the program
// starts, so that --help and --version reach that console too.
bool TakeParentConsole() {
    if (Usable(STD_ERROR_HANDLE)) return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    if (!Usable(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    return true;
}

const bool hasConsole = TakeParentConsole();

}  // namespace

void SayFailure(const std::string& line) {
    if (hasConsole) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        return;
    }
    std::wstring text;
    if (!ol::Widen(line, text)) text = L"Quorvane cannot start.";
    MessageBoxW(win_get_window(), text.c_str(), L"Quorvane",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

std::string ProgramProblem() {
    if (ol::OutOfDescriptors()) return "too many open files";
    if (allegro_error[0] != '\0') return allegro_error;
    return "Windows' graphics could not be started";
}
