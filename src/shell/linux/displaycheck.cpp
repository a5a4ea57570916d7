#include "shell/displaycheck.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/displayprobe.h"
#include "shell/ending.h"
#include "shell/linux/ending.h"
#include "shell/problems.h"

namespace {

std::string DisplayNamed() {
    const char* name = std::getenv("DISPLAY");
    return std::string("the X display '") + (name != nullptr ? name : "") + "'";
}

}  // namespace

std::string Unanswered() { return DisplayNamed() + " does not answer"; }

// The first word with the X server, before anything of Xlib's in this
// process: a server that refuses the connection or does not answer ends the
// run in one line, and a stop signal ends the wait. Any other failure is
// left to the start-up's own retries.
bool DisplayAnswers() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') return true;
    constexpr std::chrono::seconds kAnswerBound{5};
    const platform::DisplayProbe probe =
        platform::ProbeDisplay(kAnswerBound, MaskTakingStopSignals(), StopRequested);
    const std::string display = DisplayNamed();
    switch (probe.answer) {
        case platform::DisplayAnswer::Refused:
            Fail(display + " refused the connection (check XAUTHORITY; the server said: " +
                 probe.reason + ")");
            return false;
        case platform::DisplayAnswer::Silent:
        case platform::DisplayAnswer::Stopped:
            Fail(Unanswered());
            return false;
        case platform::DisplayAnswer::Short:
            Fail("cannot open the screen: " + probe.reason);
            return false;
        default:
            return true;
    }
}
