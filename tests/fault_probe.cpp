// A SIGSEGV under the kit's fault watch, at a moment the test chooses:
//   fault_probe live             faults with the X server alive
//   fault_probe lost TRIGGER     faults once the file TRIGGER exists (the test
//                                kills the server first)
//   fault_probe screen           faults after opening a window, as the game would
//   fault_probe held TRIGGER PART
//                                as lost, while another thread writes PART as a
//                                partial file and holds the registry's lock for good
// "ready" on standard output once the watch is set.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "ol/gl/Backend.h"
#include "ol/ol.h"

namespace {

// A page that may not be touched: a real fault, which no sanitizer takes for
// a null pointer of its own finding.
void Fault() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return;
    *static_cast<volatile int*>(page) = 1;
}

void Ready() {
    std::printf("ready\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "screen") {
        if (!ol::Setup::SetupProgram() || !ol::Setup::SetupScreen(320, 240)) return 2;
    } else if (mode == "live" || (mode == "lost" && argc > 2) || (mode == "held" && argc > 3)) {
        if (!ol::backend::CheckDisplay()) return 2;
        ol::backend::CatchLostDisplayFaults();
    } else {
        std::fprintf(stderr,
                     "usage: fault_probe live | lost TRIGGER | screen | held TRIGGER PART\n");
        return 2;
    }
    if (mode == "held") {
        const std::string part = argv[3];
        std::thread([part] {
            ol::SetPartialFile(part);
            if (std::FILE* f = std::fopen(part.c_str(), "w")) std::fclose(f);
            for (;;) pause();
        }).detach();
        while (access(part.c_str(), F_OK) != 0) usleep(1000);
    }
    Ready();
    if (mode == "lost" || mode == "held")
        for (int i = 0; i < 1000 && access(argv[2], F_OK) != 0; ++i) usleep(10000);
    Fault();
    return 3;
}
