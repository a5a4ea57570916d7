#include <windows.h>

#include <atomic>
#include <string>
#include <utility>

#include "shell/ending.h"
#include "world/world.h"

// Windows has no stop signals: Ctrl+C and Ctrl+Break in the console, and
// the console's closing, the player's logging off and the machine's shutting
// down, come to a handler on a thread the system starts. Each ends the main
// loop as Escape does. There is no X display to lose and nothing to suspend.

namespace {

std::atomic<bool> stopRequested{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    stopRequested = true;
    Game = false;
    // The process ends once the handler returns from these: it waits for
    // the run to end instead (the system allows it a few seconds), and the
    // main thread's exit ends this thread too.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(4500);
    return TRUE;
}

}  // namespace

void PrepareForOutsideEnds() {
    static bool installed = false;
    if (!installed) installed = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
}

void TakeOverStopSignals() {}

bool StopRequested() { return stopRequested; }

bool SuspendRequested() { return false; }

bool ContinuedSince(unsigned long&) { return false; }

void SuspendNow() {}

void SetProgramName(const char*) {}

void SetDisplayLostStep(const char* (*)()) {}

// Windows' desktop is no server that a stop would wait on.
StartWatch::StartWatch(std::string line) : unanswered(std::move(line)) {}
StartWatch::~StartWatch() = default;
