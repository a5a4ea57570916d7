/*
 * Turns the command line and the session's variables into an Options record and words the help
 * text. FollowSession has to run after ParseCommandLine, because it reads the shaped flag set
 * there to tell whether the player already chose how the window is shown. Nothing is printed or
 * opened here; a bad -scale is left in error for the caller to act on.
 */
#include "shell/options.h"

#include <strings.h>

#include <cstring>
#include <string>

// Exactly one digit passes: "3" gives 3, while "3x", "03", "5" and "" are refused and leave scale
// as it was. problem is written only on failure, so a later good factor does not wipe out an
// earlier message.
bool ParseScale(const char* n, int& scale, std::string& problem) {
    if (n != nullptr && (n[0] == '2' || n[0] == '3' || n[0] == '4') && n[1] == '\0') {
        scale = n[0] - '0';
        return true;
    }
    // The null test picks the text first, since appending a null pointer to a std::string is
    // undefined.
    problem = n == nullptr ? std::string("-scale needs a factor: 2, 3 or 4")
                           : std::string("-scale takes 2, 3 or 4, not '") + n + "'";
    return false;
}

Options ParseCommandLine(int argc, const char* const* argv) {
    Options options;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        // The switches are tested one by one and add up, so -hi with -f ends in the same options
        // as -max. No switch turns off what another turned on, and their order does not matter for
        // these.
        if (std::strcmp(arg, "-hi") == 0) {
            options.width = 1024;
            options.height = 768;
        }
        if (std::strcmp(arg, "-f") == 0) options.fullscreen = true;
        if (std::strcmp(arg, "-max") == 0) {
            options.width = 1024;
            options.height = 768;
            options.fullscreen = true;
        }
        if (std::strcmp(arg, "-large") == 0) options.large = true;
        // -hi is not in this list, as it changes the view's size and not how the window is shown:
        // with -hi alone, a game-mode session still goes full screen. A -scale counts even when
        // its factor is refused.
        options.shaped = options.shaped || std::strcmp(arg, "-f") == 0 ||
                         std::strcmp(arg, "-max") == 0 || std::strcmp(arg, "-large") == 0 ||
                         std::strcmp(arg, "-scale") == 0;
        if (std::strcmp(arg, "-crisp") == 0) options.crisp = true;
        if (std::strcmp(arg, "-fast") == 0) options.fast = true;
        // The factor is consumed whatever it is: in "-scale -f" the -f is refused as a factor and
        // does not set full screen. When -scale comes last, null is passed and the error asks for
        // a factor. arg still points at "-scale", so the tests below never see the factor.
        if (std::strcmp(arg, "-scale") == 0)
            ParseScale(i + 1 < argc ? argv[++i] : nullptr, options.scale, options.error);
        if (std::strcmp(arg, "-v") == 0) options.verbose = true;
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) options.help = true;
        if (std::strcmp(arg, "--version") == 0) options.version = true;
    }
    return options;
}

void FollowSession(Options& options, const char* currentDesktop, const char* steamDeck) {
    // Only the exact text "1" counts; null, "" or "0" leaves the decision to the desktop names.
    bool gameMode = steamDeck != nullptr && std::strcmp(steamDeck, "1") == 0;
    // A list of names, parted by colons.
    for (const char* at = currentDesktop; at != nullptr && *at != '\0' && !gameMode;) {
        const char* end = std::strchr(at, ':');
        const size_t length = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
        // The length test makes this match whole names only. In "KDE:GameScope" the first name has
        // length 3 and fails, and the second has 9 and matches whatever its case;
        // "gamescope-session" has 17 and fails. The piece is not null-terminated at a colon, so
        // the comparison needs its own limit.
        gameMode = length == 9 && strncasecmp(at, "gamescope", 9) == 0;
        // Null ends the loop after the last name; a trailing colon leaves at on the closing null,
        // which ends it too.
        at = end != nullptr ? end + 1 : nullptr;
    }
    if (gameMode && !options.shaped) options.fullscreen = true;
}

std::string GameUsage(const platform::CommandKeys& keys) {
    // Each key's name is one letter wide, as the columns are laid out for.
    const std::string pause = keys.pause.substr(0, 1), shot = keys.shot.substr(0, 1);
    // Adjacent literals are joined by the compiler, so a + stands only next to pause or shot,
    // where one side is a std::string; two literals cannot be added. Figures such as 800x600 are
    // typed in by hand and must be kept in step with the defaults in Options.
    return "usage: quorvane [-hi] [-f] [-max] [-large] [-scale N] [-crisp | -fast] [-v]\n"
           "       quorvane --help | --version\n"
           "\n"
           "  -hi        play in 1024x768 instead of 800x600\n"
           "  -f         play full screen (the view scaled to fill the monitor under\n"
           "             the pointer); in a game-mode session such as gamescope's, the\n"
           "             default unless -large or -scale is given\n"
           "  -max       full screen, showing 1024x768\n"
           "  -large     a window as large as nine tenths of the screen holds\n"
           "  -scale N   a window N (2, 3 or 4) times as large, for big screens (without\n"
           "             it, the window takes the desktop's scale: Xft.dpi, GDK_SCALE)\n"
           "  -crisp     draw a view shown larger than itself at the screen's pixels\n"
           "             (the default where the graphics driver is not a software one)\n"
           "  -fast      draw it at the view's own size and scale the picture up (the\n"
           "             default on a software renderer such as llvmpipe)\n"
           "  -v         also print notes that need no action (such as how frames\n"
           "             are paced where the driver cannot synchronise them) and\n"
           "             the drawing kit's own diagnostics\n"
           "  -h, --help print this help;  --version  print the version\n"
           "\n"
           "controls (W A S D by their place on a US board, whatever the layout: on\n"
           "AZERTY, W is the key labelled Z; the other keys by this layout's labels):\n"
           "  arrow keys or W A S D   steer\n"
           "  mouse                   aim\n"
           "  left mouse button       fire (hold to keep firing)\n"
           "  " +
           pause +
           " or Pause              pause and resume; while paused a click also resumes\n"
           "                          (while playing it fires); switching to another\n"
           "                          window pauses, coming back does not resume\n"
           "  " +
           shot +
           "                       save sshot.png (see the manual page for where)\n"
           "  F11 or Alt+Enter        full screen and back (the window also takes any\n"
           "                          size, the view scaled into it)\n"
           "  Escape                  quit (so does the window's close button)\n"
           "\n"
           "gamepad (by what its controls mean, through SDL's pad database; a quarter\n"
           "of each stick's travel is a dead zone):\n"
           "  left stick or d-pad     steer\n"
           "  right stick             aim; pushed past 3/4 of its travel it also fires\n"
           "  right trigger/shoulder  fire\n"
           "  Start                   pause and resume (A also resumes)\n"
           "  Back                    held for a second: quit\n"
           "  The first pad connected plays, also one plugged in during a run; pulling\n"
           "  it out pauses. A pad with rumble shakes when the ship is hit or destroyed.\n"
           "  SDL_GAMECONTROLLERCONFIG adds a mapping for a pad SDL does not know.\n";
}
