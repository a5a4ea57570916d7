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
    }
    return options;
}
