#include "shell/options.h"

#include <cstring>

Options ParseCommandLine(int argc, const char* const* argv) {
    Options options;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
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
        if (std::strcmp(arg, "-v") == 0) options.verbose = true;
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) options.help = true;
        if (std::strcmp(arg, "--version") == 0) options.version = true;
    }
    return options;
}

const char* GameUsage() {
    return "usage: quorvane [-hi] [-f] [-max] [-v]\n"
           "       quorvane --help | --version\n"
           "\n"
           "  -hi        play in 1024x768 instead of 800x600\n"
           "  -f         play full screen\n"
           "  -max       full screen in 1024x768\n"
           "  -v         also print the drawing kit's own notes and diagnostics\n"
           "  -h, --help print this help;  --version  print the version\n"
           "\n"
           "controls:\n"
           "  arrow keys or W A S D   steer\n"
           "  mouse                   aim\n"
           "  left mouse button       fire (hold to keep firing)\n"
           "  P or Pause              pause and resume (a click also resumes); switching\n"
           "                          to another window pauses, coming back does not resume\n"
           "  Z                       save sshot.png (see the manual page for where)\n"
           "  Escape                  quit (so does the window's close button)\n"
           "\n"
           "gamepad (Xbox-style; a quarter of each stick's travel is a dead zone):\n"
           "  left stick or d-pad     steer\n"
           "  right stick             aim; pushed past 3/4 of its travel it also fires\n"
           "  right trigger/shoulder  fire\n"
           "  Start                   pause and resume\n"
           "  Back                    quit\n";
}
