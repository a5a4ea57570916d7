#pragma once
#include <cstdint>
#include <string>

#include "ol/core/ViewPlacement.h"

// The demo program's commands. Each returns the process exit status and
// prints the world's digest when its run ends.

// What the program says (Fail and Note, shell/problems.h) starts with
// kProgram, then the file a command was given once its run starts.
extern const char kProgram[];

// Plays like the game with a view of width x height, shown as presentation
// asks, and writes the demo to path.
int RecordDemo(const std::string& path, int width, int height, ol::Presentation presentation);

enum class Replay {
    Watch,  // at the recorded pace; Escape stops it
    Time,   // as fast as it goes, timing every frame
};
// The view is the demo's own size; presentation says how a window shows it.
int ReplayDemo(const std::string& path, Replay how, bool headless, ol::Presentation presentation);

// Draws the demo as play shows it, with no display, into a WebM video at
// the demo's size times scale, each of its 60 frames a second showing the
// game frame current at that moment (pauses left out); crf sets the quality.
int RenderDemo(const std::string& path, const std::string& videoPath, int scale, int crf);

// How long play shows a frame of this Delta, in seconds: a frame at 85 fps
// has a Delta of 1; one of Delta 0 (before the first measurement) is shown
// as long as that, a stalled one a second at most.
double ShownSeconds(float delta);

struct SoakOptions {
    long frames = 100000;
    std::uint32_t seed = 1;
    bool headless = false;
    std::string demoPath = "soak.qvd";  // the demo of a run that broke a rule
    bool keepDemo = false;              // also keep the last run's demo when none broke
    bool heavy = false;                 // the bot plays for a crowded scene (BotStyle::Heavy)
};
int Soak(const SoakOptions& options);
