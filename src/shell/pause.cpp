#include "shell/pause.h"

#include <string>

PauseAsk AskOf(const InputSnapshot& desk, const std::optional<PadState>& pad, bool focusLost) {
    PauseAsk ask;
    ask.toggle = desk.Held(IK_PAUSE) || (pad && pad->start);
    ask.resume = (desk.buttons & 1) != 0 || (pad && pad->confirm);
    ask.focusLost = focusLost;
    return ask;
}

bool NextPaused(const PauseAsk& ask, PauseLatch& latch) {
    if (ask.toggle && !latch.toggleHeld)
        latch.paused = !latch.paused;
    else if (latch.paused && ask.resume && !latch.clickHeld)
        latch.paused = false;
    if (ask.focusLost) latch.paused = true;
    latch.toggleHeld = ask.toggle;
    latch.clickHeld = ask.resume;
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
