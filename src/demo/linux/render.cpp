// quorvane-demo render: a demo replayed exactly as play shows it, drawn with
// no display into a video.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "demo/commands.h"
#include "demo/demofile.h"
#include "demo/digest.h"
#include "demo/feeds.h"
#include "demo/progress.h"
#include "demo/video.h"
#include "ol/Offscreen.h"
#include "ol/ol.h"
#include "platform/process.h"
#include "shell/ending.h"
#include "shell/frame.h"
#include "shell/problems.h"
#include "shell/startup.h"
#include "world/world.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kDeltaRate = 85.0;  // a Delta of 1 is a 85th of a second

// How many video frames show each game frame. Video frame n, at n / 60 s of
// played time, shows the last unpaused frame that had started by then (a
// frame starts once its Delta has passed); paused frames take no time and
// show in none. A frame is shown for at most a second, as play shows it. The
// video lasts the played time, to the nearest frame.
struct Schedule {
    std::vector<int> shows;  // per game frame
    long total = 0;
    double seconds = 0.0;  // the played time
};

double ShownDelta(float delta) { return std::min(double{delta}, kDeltaRate); }

Schedule ScheduleVideo(const std::vector<DemoFrame>& frames) {
    Schedule s;
    s.shows.assign(frames.size(), 0);
    double played = 0.0;  // in Delta units
    bool any = false;
    for (const DemoFrame& f : frames) {
        if (f.input.paused) continue;
        played += ShownDelta(f.delta);
        any = true;
    }
    if (!any) return s;
    s.seconds = played / kDeltaRate;
    s.total = std::max(1L, std::lround(s.seconds * kVideoRate));
    long n = 0;
    double clock = 0.0;
    long current = -1;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].input.paused) continue;
        clock += ShownDelta(frames[i].delta);
        // Those before its start show the frame before (before the first, the first).
        const long before = current >= 0 ? current : static_cast<long>(i);
        for (; n < s.total && n * kDeltaRate < clock * kVideoRate; ++n) ++s.shows[before];
        current = static_cast<long>(i);
    }
    s.shows[current] += static_cast<int>(s.total - n);
    return s;
}

// Frames come back from the surface in the order drawn; each stands for the
// video frames its game frame was given.
class ToVideo : public ol::FrameTaker {
public:
    explicit ToVideo(VideoWriter& writer) : writer(writer) {}
    void Expect(int count) {
        counts[(first + waiting) % kRing] = count;
        ++waiting;
    }
    void Take(const unsigned char* rows, int, int) override {
        const int count = counts[first];
        first = (first + 1) % kRing;
        --waiting;
        ok = writer.Add(rows, count) && ok;
    }
    bool Ok() const { return ok; }

private:
    static constexpr int kRing = 8;  // more than the surface keeps in flight
    VideoWriter& writer;
    int counts[kRing] = {};
    int first = 0, waiting = 0;
    bool ok = true;
};

// A terminal that cannot wipe a line (TERM=dumb, or none named).
bool DumbTerminal() {
    const char* term = std::getenv("TERM");
    return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
}

// On a terminal, one line redrawn in place; on a dumb one, a plain line at
// each tenth of the work; nothing where standard error is not a terminal.
class Progress {
public:
    explicit Progress(long total)
        : total(total), left(total), shown(isatty(STDERR_FILENO) == 1), plain(DumbTerminal()) {}
    ~Progress() { Clear(); }
    void Update(long done) {
        if (!shown) return;
        const Clock::time_point now = Clock::now();
        if (sampled && now - last < std::chrono::milliseconds(250)) return;
        last = now;
        sampled = true;
        left.Sample(std::chrono::duration<double>(now - start).count(), done);
        const long percent = total > 0 ? done * 100 / total : 100;
        if (plain && percent / 10 == tenth) return;
        tenth = percent / 10;
        char more[32] = "";
        if (left.Settled()) {
            const long seconds = left.Seconds();
            std::snprintf(more, sizeof more, ", %ld:%02ld left", seconds / 60, seconds % 60);
        }
        std::fprintf(stderr,
                     plain ? "rendering: %ld%%, frame %ld of %ld%s\n"
                           : "\rrendering: %3ld%%, frame %ld of %ld%s\033[K",
                     percent, done, total, more);
        std::fflush(stderr);
        drawn = !plain;
    }
    void Clear() {
        if (!drawn) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn = false;
    }

private:
    long total;
    TimeLeft left;
    bool shown, plain;
    bool sampled = false, drawn = false;
    long tenth = -1;
    Clock::time_point start = Clock::now(), last;
};

// Address space a render of a video of pixels needs, in megabytes, with the
// encoder on one thread and the rasteriser on none: the frame in GL, in the
// queue and in the encoder's references grows with the video. And what each
// further encoder thread takes beside a rasteriser's (H.264's keep frames of
// their own).
long RenderAddressSpaceMb(long pixels) { return 512 + pixels * 104 / 1000000; }
long EncoderThreadMb(long pixels) { return 16 + pixels * 8 / 1000000; }

// Under an address-space limit the rasteriser and the encoder start only the
// threads that fit; "" when they do, otherwise the one line to say. Before
// any thread or driver starts. threads is the encoder's most.
std::string FitRender(int width, int height, int& threads) {
    const long pixels = static_cast<long>(width) * height;
    const long needed = RenderAddressSpaceMb(pixels);
    const std::string shortfall = platform::AddressSpaceShortfall(
        needed, "a video of " + std::to_string(width) + "x" + std::to_string(height));
    if (!shortfall.empty()) return shortfall;
    threads = static_cast<int>(platform::FitToAddressSpace(needed, EncoderThreadMb(pixels))) + 1;
    return "";
}

// The demo itself, under another name or through a link, is never written over.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat x, y;
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

int Render(const std::string& path, const std::string& videoPath, int scale, int crf) {
    Demo demo;
    std::string error;
    if (!CanReplace(videoPath, "a video", error) || !KnownVideoName(videoPath, error)) {
        Fail(videoPath + ": " + error);
        return 1;
    }
    if (SameFile(path, videoPath) || SameFile(path, videoPath + ".part")) {
        Fail(videoPath + ": is the demo being rendered; a video is never written over its demo");
        return 1;
    }
    if (!ReadDemo(path, demo, error)) {
        Fail(path + ": " + error);
        return 1;
    }
    const Schedule schedule = ScheduleVideo(demo.frames);
    if (schedule.total == 0) {
        Fail(path + ": nothing in it was played (every frame is paused): no video to make");
        return 1;
    }
    const int width = demo.header.width * scale, height = demo.header.height * scale;
    int threads = 0;
    const std::string shortfall = FitRender(width, height, threads);
    if (!shortfall.empty()) {
        Fail(shortfall);
        return 1;
    }
    // A stop from here on ends the render through its own steps, which
    // remove the .part file.
    PrepareForOutsideEnds();
    VideoWriter writer;
    if (!writer.Open(videoPath, width, height, crf, error, StopRequested, threads)) {
        Fail(videoPath + ": " + error);
        return 1;
    }
    SetFailPrefix(kProgram + path + ": ");
    ToVideo taker(writer);
    ol::OffscreenSurface surface;
    if (!surface.Open(demo.header.width, demo.header.height, scale, &taker)) {
        Fail("cannot draw without a display: " + ol::LastReason());
        return 1;
    }
    if (!InitOffscreen(demo.header.width, demo.header.height, demo.header.seed)) return 1;

    // The frame counter reads the time play would show each frame at, so
    // the HUD's rate is the one play shows.
    long playedMs = 0;
    double playSeconds = 0.0;
    ol::FpsCounter::SetClock([&playedMs] { return playedMs; });
    ol::FpsCounter::Start(kRuleFrameRate);
    ReplayFeed feed(demo.frames);
    LoopState loop;
    loop.feed = &feed;
    Progress progress(schedule.total);
    long queued = 0;
    const Clock::time_point start = Clock::now();
    while (Game && !feed.Done() && taker.Ok()) {
        const size_t i = feed.Played();
        playSeconds += ShownSeconds(demo.frames[i].delta);
        playedMs = static_cast<long>(playSeconds * 1000.0);
        const int shows = demo.frames[i].input.paused ? 0 : schedule.shows[i];
        surface.KeepFrame(shows > 0);
        if (shows > 0) taker.Expect(shows);
        RunFrame(loop);
        queued += shows;
        progress.Update(queued);
    }
    const bool stopped = StopRequested();
    surface.Close();
    ol::FpsCounter::SetClock(nullptr);
    progress.Clear();
    const size_t frames = feed.Played();
    std::printf("frames %zu of %zu%s\n", frames, demo.frames.size(), stopped ? " (stopped)" : "");
    std::printf("digest %s\n", WorldDigest().c_str());
    Exit();
    SetFailPrefix(kProgram);
    if (stopped) {
        Fail(videoPath + ": stopped before the end; no video written");
        return 1;
    }
    if (!writer.Finish(error)) {
        Fail(videoPath + ": " + error);
        return 1;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long made = writer.FramesDone();
    std::printf("video %ld frames, %.3f s\n", made, static_cast<double>(made) / kVideoRate);
    std::printf("render %s: %ld frames in %.3f s, %.1f fps\n", path.c_str(), made, seconds,
                seconds > 0.0 ? made / seconds : 0.0);
    return 0;
}

}  // namespace

int RenderDemo(const std::string& path, const std::string& videoPath, int scale, int crf) {
    // Memory that ran out anywhere (a picture loaded, a buffer of the video)
    // ends the render in its one line; the scopes on the way out remove the
    // .part file.
    try {
        return Render(path, videoPath, scale, crf);
    } catch (const std::bad_alloc&) {
        Fail(videoPath + ": out of memory");
        return 1;
    }
}
