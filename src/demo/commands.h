#pragma once
#include <cstdint>
#include <string>

// The demo program's commands. Each returns the process exit status and
// prints the world's digest when its run ends.

// Plays like the game in a window of width x height and writes the demo to path.
int RecordDemo(const std::string& path, int width, int height);

enum class Replay {
    Watch,  // at the recorded pace; Escape stops it
    Time,   // as fast as it goes, timing every frame
};
int ReplayDemo(const std::string& path, Replay how, bool headless);

struct SoakOptions {
    long frames = 100000;
    std::uint32_t seed = 1;
    bool headless = false;
    std::string demoPath = "soak.qvd";  // the demo of a run that broke a rule
    bool keepDemo = false;              // also keep the last run's demo when none broke
    bool heavy = false;                 // the bot plays for a crowded scene (BotStyle::Heavy)
};
int Soak(const SoakOptions& options);
