#include "shell/hud.h"

#include <string>

#include "shell/screen.h"
#include "world/world.h"

namespace {

// The lines keep their buffers from frame to frame, so the HUD allocates
// nothing once its numbers have reached their widest.
const std::string& Line(std::string& buffer, const char* label, const std::string& value) {
    buffer.assign(label);
    buffer += value;
    return buffer;
}
}  // namespace

void DrawHUD() {
    static std::string line[4];
    const std::string kills = ol::ToString(Kills);
    const std::string exp = ol::ToString(Exp);
    const std::string fps = ol::ToString(FPS);
    const std::string rate = ol::ToString(ScreenRefreshRate());

    MFont.Print(Line(line[0], "Kills: ", kills), 5, 20);
    MFont.Print(Line(line[1], "Experience: ", exp), 5, 20 + 2 * MFont.Height(exp));
    FPSFONT.Print(Line(line[2], "FPS: ", fps), 0, 25, ScreenW - 10, ol::TextRenderer::kAlignRight);
    FPSFONT.Print(Line(line[3], "Refresh Rate: ", rate), 0, 25 + 2 * FPSFONT.Height(rate),
                  ScreenW - 10, ol::TextRenderer::kAlignRight);
}

void DrawScreenshotNote() {
    static const std::string note = "Screenshot saved";
    FPSFONT.Print(note, 5, ScreenH - 8);
}
