// quorvane-demo render: the video encoder (FFmpeg) and the off-screen surface
// (EGL) are not part of the Windows build.
#include "demo/commands.h"
#include "shell/problems.h"

int RenderDemo(const std::string&, const std::string&, int, int) {
    Fail("render needs FFmpeg and EGL, which this Windows build does not have");
    return 2;
}
