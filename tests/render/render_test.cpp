// quorvane-demo render, with no display: the video read back through
// FFmpeg's libraries holds what play shows, for as long as the run was played;
// a render stopped or failing leaves no video under its name.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "demo/commands.h"
#include "demo/demofile.h"
#include "demo/feeds.h"
#include "demo/progress.h"
#include "demo/run_program.h"
#include "demo/video.h"
#include "ol/Offscreen.h"
#include "ol/ol.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "world/world.h"
#include "sanitized_build.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using demo_run::Contains;
using demo_run::DigestOf;
using demo_run::Lines;
using demo_run::Result;
using demo_run::RunDemo;
using demo_run::ShortDemo;

// Runs the program's render command as a process of its own and judges it by its exit status, its
// output and the files it leaves. The main test decodes the video, works out which game frame one
// of its pictures should show, draws that frame again in this process and compares the two by
// their noise ratio. The tests that stop the program, watch its terminal or limit its file size
// fork and exec it themselves, as they need its process id or must prepare its surroundings first.
// Each test works in a fresh folder.
const std::string kPlayed = std::string(QV_TEST_DEMOS) + "/played.qvd";
// Put before the command, this takes both display variables out of its environment, so the program
// is pointed at neither an X nor a Wayland display.
const std::string kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY";

// RGBA8 rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// What a video file holds, as libavformat and libavcodec read it.
struct VideoFile {
    std::string codec;
    int width = 0, height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    AVRational rate{0, 1};
    long frames = 0;
    double seconds = 0.0;  // the container's duration
    Picture wanted;        // the frame asked for, in RGB
};

// Reads every frame of the video at path, keeping frame `keep` (from 0).
bool ReadVideo(const std::string& path, long keep, VideoFile& v) {
    AVFormatContext* format = nullptr;
    // Nothing else is allocated yet, so a plain return will do. Later failures only clear ok, so
    // that the cleanup at the end still runs.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    // Exactly one stream: the picture, with no sound beside it.
    bool ok = avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (ok) {
        const AVStream* stream = format->streams[0];
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        v.codec = avcodec_get_name(stream->codecpar->codec_id);
        v.width = stream->codecpar->width;
        v.height = stream->codecpar->height;
        v.format = static_cast<AVPixelFormat>(stream->codecpar->format);
        v.rate = stream->avg_frame_rate;
        // The duration is a whole number of AV_TIME_BASE units, so the division has to be done in
        // floating point to keep the fraction.
        v.seconds = format->duration / static_cast<double>(AV_TIME_BASE);
        codec = avcodec_alloc_context3(decoder);
        ok = decoder != nullptr && codec != nullptr &&
             avcodec_parameters_to_context(codec, stream->codecpar) >= 0 &&
             avcodec_open2(codec, decoder, nullptr) >= 0;
    }
    // Takes every frame the decoder has ready. A negative result means either that it wants more
    // input or that it has ended, and the loop stops on both.
    auto take = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            // The number is compared before it is raised, so the first frame decoded is 0, and
            // frames that are not kept are counted too.
            if (v.frames++ != keep) continue;
            Picture& p = v.wanted;
            p.width = frame->width;
            p.height = frame->height;
            p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
            // Same size in and out, only the colours change. Full chroma and accurate rounding
            // keep the conversion's own error small, so that the comparison measures the video.
            SwsContext* rgb = sws_getContext(
                p.width, p.height, static_cast<AVPixelFormat>(frame->format), p.width, p.height,
                AV_PIX_FMT_RGBA, SWS_BICUBIC | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND, nullptr,
                nullptr, nullptr);
            uint8_t* out[1] = {p.rgba.data()};
            const int stride[1] = {p.width * 4};
            sws_scale(rgb, frame->data, frame->linesize, 0, p.height, out, stride);
            sws_freeContext(rgb);
        }
    };
    while (ok && av_read_frame(format, packet) >= 0) {
        ok = avcodec_send_packet(codec, packet) >= 0;
        // The packet is used again for the next read, so its data is released first, whether or
        // not the decoder took it.
        av_packet_unref(packet);
        take();
    }
    if (ok) {
        // A null packet tells the decoder that the input has ended, and it then gives up the
        // frames it still holds. Without it the last ones could be missing from the count.
        avcodec_send_packet(codec, nullptr);
        take();
    }
    // When the stream check failed, codec is still null, which avcodec_free_context accepts.
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return ok;
}

// Played time as the user sees it: the unpaused frames' Delta, at 85 a second.
double PlayedSeconds(const Demo& demo) {
    double sum = 0.0;
    for (const DemoFrame& f : demo.frames)
        if (!f.input.paused) sum += f.delta;
    return sum / 85.0;
}

// The game frame on screen at a moment of played time: the last unpaused one
// whose Delta had passed by then (the first before any has).
size_t GameFrameAt(const Demo& demo, double seconds) {
    double clock = 0.0;
    // The size stands for "none found yet"; it is also what a demo with only paused frames
    // returns, so it must not be used as an index unchecked.
    size_t shown = demo.frames.size();
    for (size_t i = 0; i < demo.frames.size(); ++i) {
        if (demo.frames[i].input.paused) continue;
        clock += demo.frames[i].delta;
        // With a Delta of 1 for each frame and 0.05 s asked for, the clock reads 4/85 = 0.047
        // after the fourth frame and 5/85 = 0.059 after the fifth, so index 3 is returned. The
        // first unpaused frame is taken even when its time is still to come.
        if (shown != demo.frames.size() && clock / 85.0 > seconds) break;
        shown = i;
    }
    return shown;
}

// The frames kept, in the order they were drawn.
class KeptFrames : public ol::FrameTaker {
public:
    void Take(const unsigned char* rows, int width, int height) override {
        Picture& picture = pictures.emplace_back();
        picture.width = width;
        picture.height = height;
        picture.rgba.resize(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            std::memcpy(&picture.rgba[static_cast<size_t>(y) * width * 4],
                        rows + static_cast<size_t>(height - 1 - y) * width * 4,
                        static_cast<size_t>(width) * 4);
    }
    std::vector<Picture> pictures;
};

// The pictures the kit draws, off-screen, for game frames `first` and `second`
// (later) of the demo, replayed here once with the frame counter read at
// play's pace.
std::pair<Picture, Picture> DrawnHere(const Demo& demo, size_t first, size_t second) {
    KeptFrames taker;
    ol::OffscreenSurface surface;
    if (!surface.Open(demo.header.width, demo.header.height, 1, &taker)) return {};
    if (!InitOffscreen(demo.header.width, demo.header.height, demo.header.seed)) return {};
    long ms = 0;
    double played = 0.0;
    ol::FpsCounter::SetClock([&ms] { return ms; });
    ol::FpsCounter::Start(85.0f);
    ReplayFeed feed(demo.frames);
    LoopState loop;
    loop.feed = &feed;
    while (Game && feed.Played() <= second) {
        played += ShownSeconds(demo.frames[feed.Played()].delta);
        ms = static_cast<long>(played * 1000.0);
        surface.KeepFrame(feed.Played() == first || feed.Played() == second);
        RunFrame(loop);
    }
    surface.Close();
    ol::FpsCounter::SetClock(nullptr);
    Exit();
    if (taker.pictures.size() != 2) return {};
    return {taker.pictures[0], taker.pictures[1]};
}

// Peak signal to noise ratio in decibels over red, green and blue, leaving out alpha; higher means
// more alike. If every value is off by 4, the mean square is 16 and the result 10 * log10(65025 /
// 16), about 36. The loop runs over a's bytes, so b must hold at least as many.
double Psnr(const Picture& a, const Picture& b) {
    double sum = 0.0;
    long n = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        const double d = static_cast<double>(a.rgba[i]) - b.rgba[i];
        sum += d * d;
        ++n;
    }
    const double mse = sum / static_cast<double>(n);
    // Equal pictures would divide by zero, so they get 99. Two empty ones get it as well, because
    // a comparison with NaN is false; check the sizes before relying on the result.
    return mse > 0.0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

// Each frame shown for a second: the WebM's first cluster, five seconds of
// video, reaches the .part file after a fraction of a second's work.
Demo SecondLongFrames(int frames) {
    Demo demo = ShortDemo(frames);
    for (DemoFrame& f : demo.frames) f.delta = 85.0f;
    return demo;
}

// Holds the render still once its .part file has frames in it, so that the
// test acts on the file at a moment the render cannot finish in. Each change
// in the .part's folder wakes the wait; the render's end, too.
bool StopOnceBegun(pid_t child, const std::string& part) {
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0) return false;
    const std::string folder = fs::path(part).parent_path().string();
    bool stopped = false;
    if (inotify_add_watch(watch, folder.c_str(),
                          IN_CREATE | IN_MODIFY | IN_MOVED_FROM | IN_DELETE) >= 0) {
        for (;;) {
            std::error_code e;
            if (fs::file_size(part, e) > 4096 && !e) {
                kill(child, SIGSTOP);
                int status = 0;
                stopped = waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status);
                break;
            }
            int status = 0;
            if (waitpid(child, &status, WNOHANG) != 0) break;
            pollfd ready{watch, POLLIN, 0};
            alignas(inotify_event) char events[4096];
            if (poll(&ready, 1, 1000) > 0 && read(watch, events, sizeof events) < 0) break;
        }
    }
    close(watch);
    return stopped;
}

class Render : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Ok()); }

    std::string Write(const std::string& name, const Demo& demo) {
        const std::vector<unsigned char> bytes = EncodeDemo(demo);
        const fs::path path = dir / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before any program is started on it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }


    qvtest::TempDir dir{"qv_render"};
};

TEST_F(Render, TheCommittedDemoBecomesAVideoOfItsPlayedTimeShowingWhatPlayShows) {
    Demo demo;
    std::string error;
    ASSERT_TRUE(ReadDemo(kPlayed, demo, error)) << error;
    const std::string video = (dir / "played.webm").string();
    const Result r = RunDemo("render '" + kPlayed + "' '" + video + "'", kNoDisplay);
    ASSERT_EQ(r.status, 0) << r.err;
    // Not a terminal: no progress line, nothing at all.
    EXPECT_EQ(r.err, "");
    std::ifstream digest(std::string(QV_TEST_DEMOS) + "/played.digest");
    std::string committed;
    digest >> committed;
    EXPECT_EQ(DigestOf(r.out), committed) << r.out;
    EXPECT_FALSE(fs::exists(video + ".part"));

    const double seconds = PlayedSeconds(demo);
    const long frames = std::lround(seconds * 60.0);
    // A frame well into the run, with much on screen.
    const long probe = frames * 2 / 3;
    VideoFile v;
    ASSERT_TRUE(ReadVideo(video, probe, v));
    EXPECT_EQ(v.codec, "vp9");
    EXPECT_EQ(v.width, demo.header.width);
    EXPECT_EQ(v.height, demo.header.height);
    EXPECT_EQ(v.format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(v.rate.num, 60);
    EXPECT_EQ(v.rate.den, 1);
    EXPECT_EQ(v.frames, frames);
    EXPECT_NEAR(v.seconds, seconds, 1.0 / 60.0);
    ASSERT_EQ(v.wanted.width, demo.header.width);

    const size_t index = GameFrameAt(demo, probe / 60.0);
    const auto [drawn, later] = DrawnHere(demo, index, index + 6);
    ASSERT_EQ(drawn.width, demo.header.width);
    const double psnr = Psnr(v.wanted, drawn);
    EXPECT_GE(psnr, 35.0) << "video frame " << probe << ", game frame " << index;
    // A neighbouring game frame differs clearly: the comparison can tell them apart.
    ASSERT_EQ(later.width, demo.header.width);
    EXPECT_LT(Psnr(v.wanted, later), psnr - 3.0);
}

// Paused frames take no time, -scale multiplies the size, --crf sets the
// quality (a finer one makes a larger file).
TEST_F(Render, PausesTakeNoTimeAndScaleAndQualityAreHeld) {
    const std::string demo = Write("short.qvd", ShortDemo(30, true));
    const std::string coarse = (dir / "coarse.webm").string();
    const std::string fine = (dir / "fine.webm").string();
    Result r = RunDemo("render " + demo + " " + coarse + " -scale 2 --crf 50", kNoDisplay);
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunDemo("render " + demo + " " + fine + " -scale 2 --crf 10", kNoDisplay);
    ASSERT_EQ(r.status, 0) << r.err;
    VideoFile v;
    ASSERT_TRUE(ReadVideo(coarse, 0, v));
    EXPECT_EQ(v.width, 1600);
    EXPECT_EQ(v.height, 1200);
    // 20 of the 30 frames are played, at 85 a second.
    EXPECT_EQ(v.frames, std::lround(20 / 85.0 * 60.0));
    EXPECT_GT(fs::file_size(fine), fs::file_size(coarse) * 3 / 2);
}

TEST_F(Render, AStopSignalLeavesNoVideoUnderItsNameNorBesideIt) {
    const std::string demo = Write("long.qvd", SecondLongFrames(10));
    const std::string video = (dir / "heavy.webm").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("DISPLAY");
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(QV_DEMO_BINARY, QV_DEMO_BINARY, "render", demo.c_str(), video.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Stopped once the video has begun: its .part file exists and has frames.
    ASSERT_TRUE(StopOnceBegun(child, video + ".part")) << "render ended before it was stopped";
    kill(child, SIGTERM);
    kill(child, SIGCONT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(fs::exists(video));
    EXPECT_FALSE(fs::exists(video + ".part"));
}

// What a render writes on a terminal of the given kind (TERM), with its
// status; the video goes to video.
struct OnTerminal {
    std::string seen;
    int status = -1;
};

// Holds a process still for four fifths of each tenth of a second while it
// lives: a short render then lasts the seconds a long one does, at as steady
// a pace, for a fifth of the processor time.
class Throttle {
public:
    explicit Throttle(pid_t child) : thread([this, child] { Run(child); }) {}
    ~Throttle() {
        {
            const std::lock_guard<std::mutex> hold(mutex);
            ended = true;
        }
        wake.notify_all();
        thread.join();
    }

private:
    void Run(pid_t child) {
        const auto over = [this] { return ended; };
        std::unique_lock<std::mutex> hold(mutex);
        while (!wake.wait_for(hold, std::chrono::milliseconds(20), over)) {
            kill(child, SIGSTOP);
            wake.wait_for(hold, std::chrono::milliseconds(80), over);
            kill(child, SIGCONT);
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    bool ended = false;
    std::thread thread;
};

OnTerminal RenderOnATerminal(const std::string& demo, const std::string& video,
                             const char* term) {
    OnTerminal t;
    int terminal = -1, side = -1;
    if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0) return t;
    const pid_t child = fork();
    if (child < 0) return t;
    if (child == 0) {
        unsetenv("DISPLAY");
        setenv("TERM", term, 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(side, STDERR_FILENO);
        close(terminal);
        execl(QV_DEMO_BINARY, QV_DEMO_BINARY, "render", demo.c_str(), video.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(side);
    {
        // Held to the end: the child is reaped, and its id free, only after.
        const Throttle slowed(child);
        char buffer[256];
        ssize_t n;
        // The terminal's far end reads until the program's end closes it.
        while ((n = read(terminal, buffer, sizeof buffer)) > 0) t.seen.append(buffer, n);
    }
    close(terminal);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) t.status = WEXITSTATUS(status);
    return t;
}

// On a terminal, one line redrawn in place, wiped before the program ends;
// the time left is shown once the pace holds, which takes a few seconds (the
// throttled render lasts several).
TEST_F(Render, ATerminalSeesOneLineOfProgressRedrawnInPlace) {
    const std::string demo = Write("long.qvd", ShortDemo(200));
    const std::string video = (dir / "long.webm").string();
    const OnTerminal t = RenderOnATerminal(demo, video, "xterm");
    const std::string& seen = t.seen;
    EXPECT_EQ(t.status, 0) << seen;
    EXPECT_EQ(seen.find('\n'), std::string::npos) << seen;
    EXPECT_TRUE(Contains(seen, "\rrendering: ")) << seen;
    EXPECT_TRUE(Contains(seen, "%, frame ")) << seen;
    EXPECT_TRUE(Contains(seen, " left")) << seen;
    EXPECT_EQ(seen.substr(seen.size() - 4), "\r\033[K") << seen;
    EXPECT_TRUE(fs::exists(video));
}

// A terminal that cannot wipe a line gets whole lines, a few of them, and no
// control sequence. The throttled render lasts long enough for far more than
// eleven of the progress's samples.
TEST_F(Render, ADumbTerminalSeesPlainLines) {
    const std::string demo = Write("short.qvd", ShortDemo(200));
    for (const char* term : {"dumb", ""}) {
        SCOPED_TRACE(std::string("TERM=") + term);
        const std::string video = (dir / "short.webm").string();
        const OnTerminal t = RenderOnATerminal(demo, video, term);
        EXPECT_EQ(t.status, 0) << t.seen;
        EXPECT_EQ(t.seen.find('\033'), std::string::npos) << t.seen;
        EXPECT_EQ(t.seen.find('\r'), t.seen.find("\r\n")) << t.seen;
        const std::vector<std::string> lines = Lines(t.seen);
        ASSERT_FALSE(lines.empty());
        EXPECT_LE(lines.size(), 11u) << t.seen;
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind("rendering: ", 0), 0u) << line;
        EXPECT_TRUE(fs::exists(video));
    }
}

// A file system that stops taking the video (here a size limit) fails the
// render in one line, with nothing left under the name or beside it.
TEST_F(Render, AWriteThatFailsLeavesNoVideo) {
    const std::string demo = Write("short.qvd", ShortDemo(200));
    const std::string video = (dir / "cut.webm").string();
    const std::string err = (dir / "err.txt").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("DISPLAY");
        // By default, passing the limit kills the process. Ignored, the signal lets the write fail
        // with an error the program can report, and this setting survives execl.
        signal(SIGXFSZ, SIG_IGN);
        // In bytes, and kept across execl. It holds for the error file too, where one line fits
        // easily.
        const rlimit limit{20000, 20000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int null = open("/dev/null", O_WRONLY);
        const int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        execl(QV_DEMO_BINARY, QV_DEMO_BINARY, "render", demo.c_str(), video.c_str(), "--crf", "0",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(err);
    const std::vector<std::string> lines =
        Lines(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("quorvane-demo: " + video + ": cannot write " + video + ".part", 0),
              0u)
        << lines[0];
    EXPECT_FALSE(fs::exists(video));
    EXPECT_FALSE(fs::exists(video + ".part"));
}

// Refused in one line, before any work, touching nothing: a damaged demo, a
// target that is no file or cannot be made, a demo of nothing played.
TEST_F(Render, BadInputsAreRefusedInOneLine) {
    std::vector<unsigned char> cut = EncodeDemo(ShortDemo(5));
    cut.resize(cut.size() - 3);
    const fs::path damaged = dir / "cut.qvd";
    std::ofstream(damaged, std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    const std::string good = Write("good.qvd", ShortDemo(20));
    Demo allPaused = ShortDemo(20);
    for (DemoFrame& f : allPaused.frames) f.input.paused = true;
    const std::string paused = Write("paused.qvd", allPaused);
    fs::create_directory(dir / "folder.webm");
    ASSERT_EQ(mkfifo((dir / "pipe.webm").c_str(), 0600), 0);
    const std::string socketPath = (dir / "socket.webm").string();
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", socketPath.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        close(fd);
    }
    struct Case {
        std::string demo, video, says;
    };
    const Case cases[] = {
        {damaged.string(), (dir / "a.webm").string(), "truncated"},
        {(dir / "missing.qvd").string(), (dir / "a.webm").string(), "cannot open"},
        {paused, (dir / "a.webm").string(), "no video to make"},
        {good, (dir / "folder.webm").string(),
         "a folder, not a file; a video is never written over one"},
        {good, (dir / "pipe.webm").string(),
         "a named pipe, not a regular file; a video is never written over one"},
        {good, socketPath, "a socket, not a regular file; a video is never written over one"},
        {good, "/dev/null", "a device, not a regular file; a video is never written over one"},
        {good, (dir / "no/such/folder/a.webm").string(), "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demo + " -> " + c.video);
        const auto before = fs::symlink_status(c.video).type();
        const Result r = RunDemo("render '" + c.demo + "' '" + c.video + "'", kNoDisplay);
        EXPECT_EQ(r.status, 1);
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_EQ(lines[0].rfind("quorvane-demo: ", 0), 0u) << lines[0];
        EXPECT_TRUE(Contains(lines[0], c.says)) << lines[0];
        EXPECT_EQ(fs::symlink_status(c.video).type(), before);
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.video + ".part")));
        EXPECT_EQ(r.out, "");
    }
    for (const char* args :
         {"render", "render a.qvd", "render a.qvd b.webm c.webm", "render a.qvd b.webm -scale 5",
          "render a.qvd b.webm -scale 1",
          "render a.qvd b.webm --crf 64", "render a.qvd b.webm --crf", "render a.qvd b.webm -f",
          "render a.qvd b.webm -hi"}) {
        SCOPED_TRACE(args);
        const Result r = RunDemo(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(Contains(r.err, "usage:")) << r.err;
    }
}

// A render started on the bench's demo, its output thrown away; its process id.
pid_t StartRender(const std::string& demo, const std::string& video, const std::string& err) {
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("DISPLAY");
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        const int null = open("/dev/null", O_WRONLY);
        const int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        execl(QV_DEMO_BINARY, QV_DEMO_BINARY, "render", demo.c_str(), video.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int EndOf(pid_t child) {
    kill(child, SIGCONT);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A second writer that takes the .part's name during the render (here the
// test, marking its file as being written as a render does) keeps its file,
// and the video already under the name stays.
TEST_F(Render, APartFileTakenOverMeanwhileIsNeverRenamedOverTheVideo) {
    const std::string demo = Write("long.qvd", SecondLongFrames(10));
    const std::string video = (dir / "v.webm").string();
    const std::string part = video + ".part";
    const std::string err = (dir / "err.txt").string();
    std::ofstream(video) << "the video before";
    const pid_t child = StartRender(demo, video, err);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(StopOnceBegun(child, part));
    ASSERT_EQ(unlink(part.c_str()), 0);
    const int other = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(write(other, "another render", 14), 14);
    EXPECT_EQ(EndOf(child), 1);
    close(other);
    const std::vector<std::string> lines = Lines(ReadText(err));
    ASSERT_EQ(lines.size(), 1u) << ReadText(err);
    EXPECT_EQ(lines[0], "quorvane-demo: " + video + ": " + part +
                            " was taken away during the render; no video was kept");
    EXPECT_EQ(ReadText(video), "the video before");
    EXPECT_EQ(ReadText(part), "another render");
}

// A .part removed mid-render, or its whole folder, is said to have kept nothing.
TEST_F(Render, APartFileOrFolderRemovedMeanwhileIsSaidToHaveKeptNothing) {
    const std::string demo = Write("long.qvd", SecondLongFrames(10));
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "the folder" : "the file");
        const fs::path sub = dir / "sub";
        fs::create_directory(sub);
        const std::string video = (sub / "v.webm").string();
        const std::string part = video + ".part";
        const std::string err = (dir / "err.txt").string();
        const pid_t child = StartRender(demo, video, err);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(StopOnceBegun(child, part));
        if (folder)
            fs::remove_all(sub);
        else
            fs::remove(part);
        EXPECT_EQ(EndOf(child), 1);
        const std::vector<std::string> lines = Lines(ReadText(err));
        ASSERT_EQ(lines.size(), 1u) << ReadText(err);
        EXPECT_TRUE(Contains(lines[0], "was taken away during the render; no video was kept"))
            << lines[0];
        EXPECT_FALSE(Contains(lines[0], "kept in")) << lines[0];
        EXPECT_FALSE(fs::exists(fs::symlink_status(video)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(part)));
        fs::remove_all(sub);
    }
}

// A stop signal the moment the .part file is made (seen through inotify)
// ends the render through its own steps: its one line, status 1, nothing left.
TEST_F(Render, AStopSignalAsTheFileIsMadeLeavesNothing) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, dir.Path().c_str(), IN_CREATE), 0);
        const std::string video = (dir / "early.webm").string();
        const std::string err = (dir / "err.txt").string();
        const pid_t child = StartRender(QV_BENCH_DEMO, video, err);
        ASSERT_GT(child, 0);
        bool made = false;
        alignas(inotify_event) char events[4096];
        while (!made) {
            const ssize_t n = read(watch, events, sizeof events);
            ASSERT_GT(n, 0);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                made = made || (e->len > 0 && std::string(e->name) == "early.webm.part");
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        kill(child, sig);
        close(watch);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_TRUE(Contains(ReadText(err), "stopped before the end; no video written"))
            << ReadText(err);
        EXPECT_FALSE(fs::exists(video));
        EXPECT_FALSE(fs::exists(video + ".part"));
    }
}

// The demo is never the video: not under its own name, not through a link
// either way, not as the video's .part. Refused in one line, the demo as it was.
TEST_F(Render, TheDemoItselfIsNeverTheVideo) {
    const std::string demo = Write("run.webm", ShortDemo(20));
    const std::string bytes = ReadText(demo);
    fs::create_hard_link(demo, dir / "hard.webm");
    fs::create_symlink(demo, dir / "link.webm");
    fs::create_symlink(demo, dir / "link.qvd");
    fs::create_hard_link(demo, dir / "v.webm.part");
    struct Case {
        std::string demo, video;
    };
    const Case cases[] = {
        {demo, demo},
        {demo, (dir / "hard.webm").string()},
        {demo, (dir / "link.webm").string()},
        {(dir / "link.qvd").string(), demo},
        {demo, (dir / "v.webm").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demo + " -> " + c.video);
        const Result r = RunDemo("render '" + c.demo + "' '" + c.video + "'", kNoDisplay);
        EXPECT_EQ(r.status, 1);
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_EQ(lines[0], "quorvane-demo: " + c.video +
                                ": is the demo being rendered; a video is never written over "
                                "its demo");
        EXPECT_EQ(ReadText(demo), bytes);
        EXPECT_EQ(fs::symlink_status(dir / "link.webm").type(), fs::file_type::symlink);
        EXPECT_EQ(ReadText((dir / "v.webm.part").string()), bytes);
        EXPECT_EQ(r.out, "");
    }
}

// A frame longer than a second (a stall while recording) is shown for a
// second, as play shows it.
TEST_F(Render, ALongFrameIsShownForASecondAsPlayShowsIt) {
    Demo demo = ShortDemo(170);
    demo.frames[50].delta = 1000.0f;
    demo.frames[120].delta = 85.0f;
    const std::string video = (dir / "stall.webm").string();
    const Result r = RunDemo("render " + Write("stall.qvd", demo) + " " + video, kNoDisplay);
    ASSERT_EQ(r.status, 0) << r.err;
    VideoFile v;
    ASSERT_TRUE(ReadVideo(video, 0, v));
    // 168 frames of one Delta, the stall and the longest frame at 85 each.
    const long frames = std::lround((168 + 85 + 85) / 85.0 * 60.0);
    EXPECT_EQ(v.frames, frames);
    EXPECT_NEAR(v.seconds, frames / 60.0, 1.0 / 60.0);
}

// However many video frames a picture stands for, a stop ends the encoding
// within the one under way: none is begun after it.
TEST_F(Render, AStopEndsTheEncodingWithinAFrame) {
    const std::string video = (dir / "long.webm").string();
    VideoWriter writer;
    std::string error;
    constexpr long kStopAt = 5;
    ASSERT_TRUE(writer.Open(video, 320, 240, kDefaultCrf, error,
                            [&writer] { return writer.FramesDone() >= kStopAt; }))
        << error;
    std::vector<unsigned char> picture(320 * 240 * 4, 0x80);
    ASSERT_TRUE(writer.Add(picture.data(), 100000));
    EXPECT_FALSE(writer.Finish(error));
    EXPECT_EQ(error, "stopped before the end; no video written");
    EXPECT_EQ(writer.FramesDone(), kStopAt);
    EXPECT_FALSE(fs::exists(video));
}

// The name says the container: .mp4 is H.264 in MP4, with the same frames,
// the same length and the same pictures as the WebM, and --crf the same way
// round (lower is finer).
TEST_F(Render, AnMp4NameMakesAnH264VideoOfTheSameFrames) {
    const Demo demo = ShortDemo(240, true);
    const std::string path = Write("short.qvd", demo);
    // The quality's way round shows in a second of video as in more.
    const std::string brief = Write("brief.qvd", ShortDemo(85));
    const std::string webm = (dir / "short.webm").string();
    const std::string mp4 = (dir / "short.MP4").string();
    const std::string fine = (dir / "fine.mp4").string();
    const std::string coarse = (dir / "coarse.mp4").string();
    for (const std::string& run : {path + " " + webm, path + " " + mp4,
                                   brief + " " + fine + " --crf 10",
                                   brief + " " + coarse + " --crf 50"}) {
        const Result r = RunDemo("render " + run, kNoDisplay);
        ASSERT_EQ(r.status, 0) << run << ": " << r.err;
    }
    const long probe = 70;
    VideoFile w, m;
    ASSERT_TRUE(ReadVideo(webm, probe, w));
    ASSERT_TRUE(ReadVideo(mp4, probe, m));
    EXPECT_EQ(m.codec, "h264");
    EXPECT_EQ(m.format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(m.rate.num, 60);
    EXPECT_EQ(m.rate.den, 1);
    EXPECT_EQ(m.width, demo.header.width);
    EXPECT_EQ(m.frames, w.frames);
    EXPECT_EQ(m.frames, std::lround(PlayedSeconds(demo) * 60.0));
    EXPECT_NEAR(m.seconds, w.seconds, 0.5 / 60.0);
    const size_t index = GameFrameAt(demo, probe / 60.0);
    const auto [drawn, later] = DrawnHere(demo, index, index + 6);
    ASSERT_EQ(m.wanted.width, drawn.width);
    const double psnr = Psnr(m.wanted, drawn);
    EXPECT_GE(psnr, 32.0);
    ASSERT_EQ(later.width, drawn.width);
    EXPECT_LT(Psnr(m.wanted, later), psnr - 3.0);
    EXPECT_GT(fs::file_size(fine), fs::file_size(coarse) * 3 / 2);
}

// A replay in a process that has replayed before draws what the first drew:
// nothing of the world or of the kit is carried over from one run to the next.
TEST_F(Render, ASecondReplayInOneProcessDrawsTheSamePixels) {
    const Demo demo = ShortDemo(120);
    const auto [first, firstLater] = DrawnHere(demo, 5, 100);
    const auto [second, secondLater] = DrawnHere(demo, 5, 100);
    ASSERT_EQ(first.width, demo.header.width);
    ASSERT_EQ(second.width, demo.header.width);
    EXPECT_TRUE(first.rgba == second.rgba) << "PSNR " << Psnr(first, second);
    EXPECT_TRUE(firstLater.rgba == secondLater.rgba) << "PSNR " << Psnr(firstLater, secondLater);
}

// Any other name is refused in one line before any work: the demo is not
// even read.
TEST_F(Render, AVideoNameOfNoKnownKindIsRefusedFirst) {
    for (const char* name : {"a.gif", "a.mkv", "a.webm.txt", "a", "a.mp4.part"}) {
        SCOPED_TRACE(name);
        const std::string video = (dir / name).string();
        const Result r =
            RunDemo("render '" + (dir / "missing.qvd").string() + "' '" + video + "'", kNoDisplay);
        EXPECT_EQ(r.status, 1);
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_EQ(lines[0], "quorvane-demo: " + video +
                                ": a video's name ends in .webm (VP9 in WebM) or .mp4 (H.264 in "
                                "MP4)");
        EXPECT_FALSE(fs::exists(fs::symlink_status(video)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(video + ".part")));
    }
}

// The time left, fed a render's pace by a clock of the test's own: a slow
// start-up and the first moments' guesses are never shown; once shown, the
// estimate is near the truth.
TEST(TimeLeftOfARender, SettlesBeforeItIsShown) {
    struct Case {
        double startup;  // seconds before the first frame
        double rate;     // frames a second after it
        long total;
    };
    for (const Case c : {Case{1.5, 400.0, 1000}, Case{0.2, 100.0, 3000}, Case{0.0, 40.0, 400}}) {
        SCOPED_TRACE(c.total);
        TimeLeft left(c.total);
        bool shown = false;
        for (double t = 0.0;; t += 0.25) {
            const long done = t < c.startup
                                  ? 0
                                  : std::min(c.total, 1 + std::lround((t - c.startup) * c.rate));
            left.Sample(t, done);
            if (done >= c.total) break;
            if (!left.Settled()) {
                EXPECT_FALSE(shown) << "settled, then not, at " << t;
                continue;
            }
            const double truth = (c.total - done) / c.rate;
            EXPECT_NEAR(left.Seconds(), truth, std::max(1.0, 0.2 * truth)) << "at " << t;
            shown = true;
        }
    }
    // A job done within a second or so never shows a guess.
    TimeLeft quick(100);
    for (double t = 0.0; t < 1.2; t += 0.25) quick.Sample(t, std::lround(t * 80.0));
    EXPECT_FALSE(quick.Settled());
}

// An encoder short of memory says so, not what its library's code means.
TEST_F(Render, AnEncoderShortOfMemorySaysSo) {
    if (qvtest::kSanitized) GTEST_SKIP() << "the sanitizer's shadow memory takes the address space";
    const std::string video = (dir / "big.webm").string();
    int said[2];
    ASSERT_EQ(pipe(said), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(said[0]);
        std::string error;
        {
            constexpr int kWidth = 3200, kHeight = 2400;
            std::vector<unsigned char> picture(static_cast<size_t>(kWidth) * kHeight * 4, 0x40);
            VideoWriter writer;
            if (!writer.Open(video, kWidth, kHeight, kDefaultCrf, error)) {
                error = "open: " + error;
            } else {
                // Room for little more than what the process already holds:
                // the encoder's buffers for a frame this large do not fit.
                long pages = 0;
                std::ifstream("/proc/self/statm") >> pages;
                const rlim_t bytes =
                    static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (16 << 20);
                const rlimit limit{bytes, bytes};
                setrlimit(RLIMIT_AS, &limit);
                if (writer.Add(picture.data(), 2) && writer.Finish(error)) error = "finished";
            }
        }
        ssize_t ignored = write(said[1], error.data(), error.size());
        (void)ignored;
        _exit(0);
    }
    close(said[1]);
    std::string error;
    char buffer[256];
    ssize_t n;
    while ((n = read(said[0], buffer, sizeof buffer)) > 0) error.append(buffer, n);
    close(said[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(error, "out of memory");
    EXPECT_FALSE(fs::exists(video));
    EXPECT_FALSE(fs::exists(video + ".part"));
}

}  // namespace
