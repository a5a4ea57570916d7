#include "demo/commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "demo/bot.h"
#include "demo/checks.h"
#include "demo/demofile.h"
#include "demo/digest.h"
#include "demo/feeds.h"
#include "effects/emitter.h"
#include "player/player.h"
#include "shell/ending.h"
#include "shell/frame.h"
#include "shell/input.h"
#include "shell/problems.h"
#include "shell/startup.h"
#include "world/world.h"

namespace {

using Clock = std::chrono::steady_clock;

void PrintDigest() { std::printf("digest %s\n", WorldDigest().c_str()); }

// Opens the world a demo starts from: a window of its size, or none.
bool StartWorld(const DemoHeader& header, bool headless, ol::Presentation presentation) {
    // The headless start has no failure to report; opening a window can fail, and then the caller
    // gives up with status 1.
    if (headless) {
        InitHeadless(header.width, header.height, header.seed);
        return true;
    }
    return Init(header.width, header.height, presentation, header.seed);
}

Clock::duration RecordedLength(float delta) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(ShownSeconds(delta)));
}

// Waits until due in short steps; false, at once, when the player presses
// Escape or the run is ended from outside.
bool WaitWatching(Clock::time_point due) {
    // Bounds how long Escape or a stop request can go unnoticed: a frame shown for a whole second
    // is waited out in about twenty steps.
    constexpr auto kStep = std::chrono::milliseconds(50);
    for (;;) {
        // Tested before the clock, so Escape is noticed even when playback runs late and does not
        // wait at all.
        if (!Game || ReadPlatformInput().Held(IK_ESC)) return false;
        const Clock::time_point now = Clock::now();
        if (now >= due) return true;
        std::this_thread::sleep_until(std::min(due, now + kStep));
    }
}

// The demo being recorded, sealed as it stands when the display is lost.
DemoWriter* recording = nullptr;
// The returned text is what to add about the recording when the display is lost. Null adds
// nothing, which covers a sealed demo, no recording, and a seal that failed with frames already
// written.
const char* SealRecording() {
    if (recording == nullptr || recording->Seal()) return nullptr;
    return recording->Frames() == 0 ? "; nothing was recorded" : nullptr;
}

// The soak records every run: a write fault that meets each of them in turn
// (a full disk, a file-size limit) is said once.
void ProblemOnce(const std::string& what) {
    static bool said = false;
    if (said) return;
    said = true;
    Fail(what);
}

// Reorders v: the timings of a long demo are too many to copy.
double MedianInPlace(std::vector<float>& v) {
    if (v.empty()) return 0.0;
    // For an even count this takes the upper of the two middle values: of 1, 2, 3 and 4 it gives
    // 3.
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + mid, v.end());
    return v[mid];
}

}  // namespace

const char kProgram[] = "quorvane-demo: ";

// At the rule rate of 85, a Delta of 2 gives 2/85, about 0.024 s, and a Delta of 100 would give
// 1.18 s and is cut to 1.
double ShownSeconds(float delta) {
    return std::min((delta > 0.0f ? delta : 1.0f) / double{kRuleFrameRate}, 1.0);
}

namespace {

// The recording once its file is open.
int Record(DemoWriter& writer, int width, int height, ol::Presentation presentation,
           std::uint32_t seed) {
    std::string error;
    if (!Init(width, height, presentation, seed)) {
        // Nothing was played, so there is nothing to keep.
        SetDisplayLostStep(nullptr);
        writer.Discard();
        return 1;
    }
    RecordingFeed feed(writer, nullptr, Fail);
    LoopState loop;
    loop.feed = &feed;
    MakeLive(loop);
    ol::FpsCounter::Start(kRuleFrameRate);
    while (Game) RunFrame(loop);
    SetDisplayLostStep(nullptr);
    const bool written = writer.Finish(error);
    std::printf("frames %u\n", writer.Frames());
    PrintDigest();
    Exit();
    if (!written) {
        Fail(error);
        return 1;
    }
    return 0;
}

}  // namespace

int RecordDemo(const std::string& path, int width, int height, ol::Presentation presentation) {
    DemoHeader header;
    header.width = width;
    header.height = height;
    header.seed = static_cast<std::uint32_t>(std::time(nullptr));
    DemoWriter writer;
    std::string error;
    if (!writer.Open(path, header, error)) {
        Fail(path + ": " + error);
        return 1;
    }
    SetFailPrefix(kProgram + path + ": ");
    recording = &writer;
    SetDisplayLostStep(SealRecording);
    try {
        return Record(writer, width, height, presentation, header.seed);
    } catch (const std::bad_alloc&) {
        // What was recorded is kept as on a lost display; nothing leaves the
        // old demo as it was.
        SetDisplayLostStep(nullptr);
        SealRecording();
        throw;
    }
}

int ReplayDemo(const std::string& path, Replay how, bool headless, ol::Presentation presentation) {
    Demo demo;
    std::string error;
    if (!ReadDemo(path, demo, error)) {
        Fail(path + ": " + error);
        return 1;
    }
    SetFailPrefix(kProgram + path + ": ");
    if (!StartWorld(demo.header, headless, presentation)) return 1;
    ReplayFeed feed(demo.frames);
    LoopState loop;
    loop.feed = &feed;
    // Milliseconds per frame, room made at once: a demo of the longest kind
    // has ten million frames.
    std::vector<float> think, draw, show;
    if (how == Replay::Time)
        for (std::vector<float>* times : {&think, &draw, &show}) times->reserve(demo.frames.size());
    Peaks peaks;
    const bool watching = how == Replay::Watch && !headless;
    ol::FpsCounter::Start(kRuleFrameRate);
    const Clock::time_point start = Clock::now();
    Clock::time_point due = start;
    unsigned long continued = 0;
    bool stopped = false;
    while (Game && !feed.Done()) {
        if (watching) {
            // After a stop (Ctrl+Z, SIGSTOP) the replay goes on at its pace
            // from where it stood, rather than rushing through the time stopped.
            if (ContinuedSince(continued)) due = std::max(due, Clock::now());
            due += RecordedLength(demo.frames[feed.Played()].delta);
            if (!WaitWatching(due)) {
                stopped = true;
                break;
            }
        }
        RunFrame(loop);
        if (how == Replay::Time) {
            peaks.Update(static_cast<long>(feed.Played()));
            think.push_back(static_cast<float>(loop.times.think * 1000.0));
            draw.push_back(static_cast<float>(loop.times.draw * 1000.0));
            show.push_back(static_cast<float>(loop.times.show * 1000.0));
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const size_t frames = feed.Played();
    // A stop signal may come while a frame runs rather than while waiting.
    stopped = stopped || StopRequested();
    std::printf("frames %zu of %zu%s\n", frames, demo.frames.size(), stopped ? " (stopped)" : "");
    PrintDigest();
    if (how == Replay::Time) {
        const double fps = seconds > 0.0 ? frames / seconds : 0.0;
        const double medianThink = MedianInPlace(think), medianDraw = MedianInPlace(draw),
                     medianShow = MedianInPlace(show);
        std::printf("seconds %.3f\nfps %.1f\n", seconds, fps);
        std::printf("median ms: think %.3f, draw %.3f, show %.3f\n", medianThink, medianDraw,
                    medianShow);
        std::printf("%s\n", peaks.Text().c_str());
        std::printf(
            "time %s: %zu frames in %.3f s, %.1f fps; median ms think %.3f draw %.3f "
            "show %.3f\n",
            path.c_str(), frames, seconds, fps, medianThink, medianDraw, medianShow);
    }
    Exit();
    return 0;
}

int Soak(const SoakOptions& options) {
    DemoHeader header;  // the default 800 x 600 screen
    long run = 0;
    header.seed = SoakRunSeed(options.seed, run);
    SetFailPrefix(std::string(kProgram) + "soak: ");
    DemoWriter writer;
    std::string error;
    if (!DemoWriter::CanWrite(options.demoPath, error)) {
        Fail(options.demoPath + ": " + error);
        return 1;
    }
    if (!StartWorld(header, options.headless, ol::Presentation())) return 1;

    auto beginDemo = [&] {
        if (writer.Open(options.demoPath, header, error)) return true;
        Fail(options.demoPath + ": " + error);
        return false;
    };
    // A run's demo is left for play only when a rule broke in it, or, for
    // the last run, when --demo asked for it; false when one to keep was not.
    auto endDemo = [&](bool keep) {
        if (!keep) {
            writer.Discard();
            return true;
        }
        if (writer.Finish(error)) return true;
        Fail("soak: " + options.demoPath + ": " + error);
        return false;
    };
    if (!beginDemo()) {
        Exit();
        return 1;
    }
    const BotStyle style = options.heavy ? BotStyle::Heavy : BotStyle::Soak;
    auto bot = std::make_unique<Bot>(header.seed, style);
    auto feed = std::make_unique<RecordingFeed>(writer, bot.get(), ProblemOnce);
    LoopState loop;
    loop.feed = feed.get();
    Peaks peaks;
    long frame = 0;
    int status = 0;
    for (; frame < options.frames; ++frame) {
        if (!Game) {
            // Only a closed window or Escape at the keyboard ends a run early.
            if (!RunOverByItself()) break;
            endDemo(false);
            header.seed = SoakRunSeed(options.seed, ++run);
            RestartRun(header.seed);
            if (!beginDemo()) {
                status = 1;
                break;
            }
            bot = std::make_unique<Bot>(header.seed, style);
            feed = std::make_unique<RecordingFeed>(writer, bot.get(), ProblemOnce);
            loop = LoopState();
            loop.feed = feed.get();
        }
        if (!options.headless && ReadPlatformInput().Held(IK_ESC)) break;
        RunFrame(loop);
        peaks.Update(frame + 1);
        const std::string broken = BrokenRule();
        if (!broken.empty()) {
            endDemo(true);
            Fail("frame " + std::to_string(frame + 1) + " (run " + std::to_string(run + 1) +
                 ", its frame " + std::to_string(writer.Frames()) + "): " + broken + "; " +
                 options.demoPath + " replays it");
            status = 1;
            ++frame;
            break;
        }
    }
    if (writer.IsOpen() && !endDemo(options.keepDemo)) status = 1;
    std::printf("frames %ld\nruns %ld\n%s\n", frame, run + 1, peaks.Text().c_str());
    PrintDigest();
    Exit();
    return status;
}
