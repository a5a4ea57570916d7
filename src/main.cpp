/*
 * Takes the game from its command line through setup and the frame loop to an exit status: 0 after
 * play, help or version, 1 for a failed start or exhausted memory, 2 for a bad command line.
 */
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/keyplaces.h"
#include "platform/process.h"
#include "shell/frame.h"
#include "shell/options.h"
#include "shell/problems.h"
#include "shell/startup.h"
#include "world/world.h"

namespace {

int Run(int argc, char** argv) {
    platform::KeepStandardStreams();
    platform::LetWritesFail();
    platform::FitToAddressSpace(platform::kWindowAddressSpaceMb);
    Options options = ParseCommandLine(argc, argv);
    FollowSession(options, std::getenv("XDG_CURRENT_DESKTOP"), std::getenv("SteamDeck"));
    // Help and version are tested before the error, so options holding both help and an error
    // print the usage and return 0.
    if (options.help) {
        std::fputs(GameUsage(platform::AskCommandKeys()).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("quorvane " QV_VERSION);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "quorvane: %s\n", OnOneLine(options.error).c_str());
        return 2;
    }
    // The game says each failure in its own one line; the kit's lines are for -v.
    ol::SetLogShown(options.verbose);
    ol::SetNotes(options.verbose);
    // Crisp wins when fast is set as well; with neither, the choice is left to the kit.
    const ol::Drawing drawing = options.crisp  ? ol::Drawing::Crisp
                                : options.fast ? ol::Drawing::Fast
                                               : ol::Drawing::Chosen;
    if (!Init(options.width, options.height,
              ol::Presentation{options.fullscreen, options.scale, options.large, drawing}))
        return 1;
    LoopState loop;
    loop.spawnClock = 0.0f;
    loop.bonusTimer = 0.0f;
    MakeLive(loop);
    ol::FpsCounter::Start(kRuleFrameRate);
    while (Game) RunFrame(loop);
    // Reached once a frame has left Game false; the early returns above skip it.
    Exit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Memory that runs out anywhere (an image loaded, a buffer) ends the game
    // in its one line.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        Fail("out of memory");
        return 1;
    }
}
// Allegro needs this macro right after main on platforms where it supplies the real entry point.
END_OF_MAIN()
