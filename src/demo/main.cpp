// quorvane-demo: records, replays, times and soaks the game.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/commands.h"
#include "ol/core/Util.h"
#include "shell/ending.h"

namespace {

const char* const kUsage =
    "usage: quorvane-demo record FILE [-hi]\n"
    "       quorvane-demo play FILE [--headless]\n"
    "       quorvane-demo time FILE [--headless]\n"
    "       quorvane-demo soak --frames N --seed S [--headless] [--demo FILE]\n"
    "                          [--heavy]\n"
    "       quorvane-demo --help | --version\n"
    "-v anywhere also prints the drawing kit's own notes and diagnostics.\n";

int Usage(const std::string& problem) {
    std::fprintf(stderr, "quorvane-demo: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

// A whole decimal number from lo to hi, or false.
bool ParseNumber(const char* text, long long lo, long long hi, long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= lo && value <= hi;
}

int ReplayCommand(const std::vector<std::string>& args, Replay how) {
    std::string file;
    bool headless = false;
    for (const std::string& a : args) {
        if (a == "--headless")
            headless = true;
        else if (file.empty() && a.rfind("-", 0) != 0)
            file = a;
        else
            return Usage("unknown argument '" + a + "'");
    }
    if (file.empty()) return Usage("no demo file given");
    return ReplayDemo(file, how, headless);
}

int Record(const std::vector<std::string>& args) {
    std::string file;
    int width = 800, height = 600;
    for (const std::string& a : args) {
        if (a == "-hi") {
            width = 1024;
            height = 768;
        } else if (file.empty() && a.rfind("-", 0) != 0) {
            file = a;
        } else {
            return Usage("unknown argument '" + a + "'");
        }
    }
    if (file.empty()) return Usage("no demo file given");
    return RecordDemo(file, width, height);
}

int SoakCommand(const std::vector<std::string>& args) {
    SoakOptions options;
    bool haveFrames = false, haveSeed = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        long long v = 0;
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--heavy") {
            options.heavy = true;
        } else if (a == "--frames" && hasValue) {
            if (!ParseNumber(args[++i].c_str(), 1, 1000000000000LL, v))
                return Usage("--frames needs a whole number from 1");
            options.frames = static_cast<long>(v);
            haveFrames = true;
        } else if (a == "--seed" && hasValue) {
            if (!ParseNumber(args[++i].c_str(), 0, 4294967295LL, v))
                return Usage("--seed needs a whole number from 0 to 4294967295");
            options.seed = static_cast<std::uint32_t>(v);
            haveSeed = true;
        } else if (a == "--demo" && hasValue) {
            options.demoPath = args[++i];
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
    SetProgramName("quorvane-demo");
    // Each failure is said in the program's own one line; the kit's are for -v.
    ol::SetLogShown(false);
    std::vector<std::string> args;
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
        }
        else
            args.push_back(a);
    }
    if (args.empty()) return Usage("no command given");
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "record") return Record(args);
    if (command == "play") return ReplayCommand(args, Replay::Watch);
    if (command == "time") return ReplayCommand(args, Replay::Time);
    if (command == "soak") return SoakCommand(args);
    return Usage("unknown command '" + command + "'");
}
END_OF_MAIN()
