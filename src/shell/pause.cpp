#include "shell/pause.h"

#include <string>

bool NextPaused(const InputSnapshot& input, bool focusLost, PauseLatch& latch) {
    const bool toggle = input.Held(IK_PAUSE);
    const bool click = (input.buttons & 1) != 0;
    if (toggle && !latch.toggleHeld)
        latch.paused = !latch.paused;
    else if (latch.paused && click && !latch.clickHeld)
        latch.paused = false;
    if (focusLost) latch.paused = true;
    latch.toggleHeld = toggle;
    latch.clickHeld = click;
    return latch.paused;
}

namespace {

void PrintCentred(const std::string& text, int baseline) {
    MFont.Print(text, (ScreenW - MFont.Width(text)) / 2, baseline);
}

}  // namespace

void DrawPauseScreen() {
    static const std::string title = "Paused";
    static const std::string keys = "P or click to resume, Escape to quit";
    ol::Blenders::Set(ol::Blenders::kAlpha);
    ol::Rect(0.0f, 0.0f, static_cast<float>(ScreenW), static_cast<float>(ScreenH))
        .Draw(ol::Rgba(0.0, 0.0, 0.0, 0.6));
    const int line = MFont.Height(title);
    PrintCentred(title, ScreenH / 2 - line);
    PrintCentred(keys, ScreenH / 2 + line);
}
