// quorvane-demo: records, replays, times and soaks the game.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "demo/commands.h"
#include "demo/video.h"
#include "ol/core/Util.h"
#include "platform/process.h"
#include "shell/ending.h"
#include "shell/options.h"
#include "shell/problems.h"

namespace {

// --help prints this on standard output, Usage on standard error under the problem. The range and
// default of --crf are typed out here, while RenderCommand takes them from kMaxCrf and
// kDefaultCrf, so a change to either constant has to be made here too.
const char* const kUsage =
    "usage: quorvane-demo record FILE [-hi] [-f | -scale N] [-crisp | -fast]\n"
    "       quorvane-demo play FILE [--headless | -f | -scale N] [-crisp | -fast]\n"
    "       quorvane-demo time FILE [--headless | -f | -scale N] [-crisp | -fast]\n"
    "       quorvane-demo render FILE VIDEO.webm|VIDEO.mp4 [-scale N] [--crf N]\n"
    "       quorvane-demo soak --frames N --seed S [--headless] [--demo FILE]\n"
    "                          [--heavy]\n"
    "       quorvane-demo --help | --version\n"
    "-f shows the run full screen, -scale N (2, 3 or 4) in a window N times as\n"
    "large; a demo always replays at the size it was recorded at (-hi). -crisp\n"
    "draws a view shown larger than itself at the screen's pixels, -fast at the\n"
    "view's own size scaled up (as the game's switches).\n"
    "render draws the run as play shows it into a video at 60 frames a second\n"
    "(.webm: VP9 in WebM, .mp4: H.264 in MP4), lasting as long as the run was\n"
    "played (pauses left out), with no display needed; -scale N (2, 3 or 4)\n"
    "makes it N times the demo's size, --crf N (0 to 63, default 32) sets its\n"
    "constant quality: lower is finer and larger.\n"
    "-v anywhere also prints notes that need no action and the drawing kit's\n"
    "own diagnostics.\n";

// Returns 2 so that a parser can end with "return Usage(...)" and a bad command line stays
// distinct from a run that failed, which gives 1.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "quorvane-demo: %s\n%s", OnOneLine(problem).c_str(), kUsage);
    return 2;
}

// A whole decimal number from lo to hi, or false.
bool ParseNumber(const char* text, long long lo, long long hi, long long& value) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    value = std::strtoll(text, &end, 10);
    // "" stops at end == text, "12x" leaves *end at 'x', and a number too large for long long sets
    // errno. value is written even when the answer is false, so callers use it only after true.
    return errno == 0 && end != text && *end == '\0' && value >= lo && value <= hi;
}

// -scale at args[i] read as the game reads it, the factor taking the next place.
bool Scale(const std::vector<std::string>& args, size_t& i, int& scale, std::string& problem) {
    const bool given = i + 1 < args.size();
    // Steps on even when no value follows, which leaves i at args.size(): nothing may read args[i]
    // after that. With "-scale 3 x", i goes from 0 to 1 here and the caller's loop moves it on to
    // "x".
    ++i;
    return ParseScale(given ? args[i].c_str() : nullptr, scale, problem);
}

// -f, -crisp, -fast or -scale N at args[i] (N taking the next place): true when it is one,
// with problem set when it is given wrongly.
bool WindowSwitch(const std::vector<std::string>& args, size_t& i, ol::Presentation& shown,
                  std::string& problem) {
    // True means only that the switch was recognised, so callers must look at problem as well. Of
    // several drawing switches the last one given holds.
    if (args[i] == "-f") {
        shown.fullScreen = true;
        return true;
    }
    if (args[i] == "-crisp" || args[i] == "-fast") {
        shown.drawing = args[i] == "-crisp" ? ol::Drawing::Crisp : ol::Drawing::Fast;
        return true;
    }
    if (args[i] != "-scale") return false;
    // The result can be dropped because a wrong factor reaches the caller through problem.
    Scale(args, i, shown.scale, problem);
    return true;
}

// Serves both play and time, which differ only in how. The first argument without a leading dash
// is the demo and a second one is refused, so a file whose name starts with a dash has to be given
// as "./-name".
int ReplayCommand(const std::vector<std::string>& args, Replay how) {
    std::string file, problem;
    bool headless = false;
    ol::Presentation shown;
    for (size_t i = 0; i < args.size(); ++i) {
        // Bound before WindowSwitch may advance i, so it still names the switch and not its value.
        const std::string& a = args[i];
        if (a == "--headless")
            headless = true;
        else if (WindowSwitch(args, i, shown, problem) && problem.empty())
            continue;
        else if (!problem.empty())
            return Usage(problem);
        else if (a == "-hi")
            return Usage("-hi is for record: a demo replays at the size it was recorded at");
        else if (file.empty() && a.rfind("-", 0) != 0)
            file = a;
        else
            return Usage("unknown argument '" + a + "'");
    }
    if (file.empty()) return Usage("no demo file given");
    return ReplayDemo(file, how, headless, shown);
}

int Record(const std::vector<std::string>& args) {
    std::string file, problem;
    // The size without -hi. It is settled here for good, since replays and renders take theirs
    // from the demo.
    int width = 800, height = 600;
    ol::Presentation shown;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (WindowSwitch(args, i, shown, problem)) {
            if (!problem.empty()) return Usage(problem);
        } else if (a == "-hi") {
            width = 1024;
            height = 768;
        } else if (file.empty() && a.rfind("-", 0) != 0) {
            file = a;
        } else {
            return Usage("unknown argument '" + a + "'");
        }
    }
    if (file.empty()) return Usage("no demo file given");
    return RecordDemo(file, width, height, shown);
}

// Takes -scale through Scale and not WindowSwitch, so -f, -crisp and -fast are unknown arguments
// here. The two names go by position: the demo first, then the video.
int RenderCommand(const std::vector<std::string>& args) {
    std::string file, video;
    // Render multiplies the demo's width and height by this, so 1 keeps the recorded size.
    int scale = 1;
    int crf = kDefaultCrf;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        long long v = 0;
        std::string problem;
        if (a == "-scale") {
            if (!Scale(args, i, scale, problem)) return Usage(problem);
        } else if (a == "--crf") {
            // hasValue is tested first, so args[++i] is never read past the end.
            if (!hasValue || !ParseNumber(args[++i].c_str(), 0, kMaxCrf, v))
                return Usage("--crf needs a whole number from 0 to " + std::to_string(kMaxCrf));
            crf = static_cast<int>(v);
        } else if (a == "-hi") {
            // Has to stand before the general dash test, which would otherwise answer with
            // "unknown argument".
            return Usage("-hi is for record: a demo renders at the size it was recorded at");
        } else if (a.rfind("-", 0) == 0) {
            return Usage("unknown argument '" + a + "'");
        } else if (file.empty()) {
            file = a;
        } else if (video.empty()) {
            video = a;
        } else {
            return Usage("unknown argument '" + a + "'");
        }
    }
    if (file.empty()) return Usage("no demo file given");
    if (video.empty()) return Usage("no video file given");
    return RenderDemo(file, video, scale, crf);
}

int SoakCommand(const std::vector<std::string>& args) {
    SoakOptions options;
    // Kept apart from the values because 0 is a seed one may ask for, so the number alone cannot
    // show that it was given.
    bool haveFrames = false, haveSeed = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        long long v = 0;
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--heavy") {
            // Without a value, --frames, --seed and --demo fail the hasValue test and fall through
            // to the last branch, hence "incomplete" in its message.
            options.heavy = true;
        } else if (a == "--frames" && hasValue) {
            if (!ParseNumber(args[++i].c_str(), 1, 1000000000000LL, v))
                return Usage("--frames needs a whole number from 1");
            options.frames = static_cast<long>(v);
            haveFrames = true;
        } else if (a == "--seed" && hasValue) {
            // The upper end is the largest 32-bit unsigned number, so the cast below keeps every
            // accepted seed as it is.
            if (!ParseNumber(args[++i].c_str(), 0, 4294967295LL, v))
                return Usage("--seed needs a whole number from 0 to 4294967295");
            options.seed = static_cast<std::uint32_t>(v);
            haveSeed = true;
        } else if (a == "--demo" && hasValue) {
            options.demoPath = args[++i];
            if (options.demoPath.empty()) return Usage("--demo needs a file name");
            options.keepDemo = true;
        } else {
            return Usage("unknown or incomplete argument '" + a + "'");
        }
    }
    if (!haveFrames || !haveSeed) return Usage("soak needs --frames and --seed");
    return Soak(options);
}

}  // namespace

int main(int argc, char** argv) {
    platform::KeepStandardStreams();
    platform::LetWritesFail();
    SetProgramName("quorvane-demo");
    SetFailPrefix(kProgram);
    // Each failure is said in the program's own one line; the kit's are for -v.
    ol::SetLogShown(false);
    std::vector<std::string> args;
    // Switches common to all commands are taken out here, wherever they stand, before any command
    // sees its arguments. That holds even in a value's place: "soak --demo -v" loses the -v and
    // then fails as an incomplete --demo.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::puts("quorvane-demo " QV_VERSION);
            return 0;
        }
        if (a == "-v") {
            ol::SetNotes(true);
            ol::SetLogShown(true);
        } else
            args.push_back(a);
    }
    if (args.empty()) return Usage("no command given");
    const std::string command = args.front();
    // The commands read their arguments from index 0, so the command's own name must go first.
    args.erase(args.begin());
    // render fits itself once it knows its video's size.
    if (command != "render") platform::FitToAddressSpace(platform::kWindowAddressSpaceMb);
    // Memory that runs out anywhere (an image loaded, a buffer) ends the
    // command in its one line; each file's own scope keeps its promise.
    try {
        if (command == "record") return Record(args);
        if (command == "play") return ReplayCommand(args, Replay::Watch);
        if (command == "time") return ReplayCommand(args, Replay::Time);
        if (command == "render") return RenderCommand(args);
        if (command == "soak") return SoakCommand(args);
    } catch (const std::bad_alloc&) {
        // RenderDemo catches its own bad_alloc to name the video, so for render this covers only
        // the reading of its arguments.
        Fail("out of memory");
        return 1;
    }
    // Reached only when no name matched, as each match above returns.
    return Usage("unknown command '" + command + "'");
}
// Allegro's macro, which must follow main on platforms where the library supplies the real entry
// point.
END_OF_MAIN()
