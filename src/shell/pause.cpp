/*
 * Turns held inputs into a paused state and draws the screen shown over a paused frame. AskOf
 * merges desk and pad into one ask of what is held now, and NextPaused compares it with the latch
 * of the previous call to find fresh presses. It therefore has to run once per frame, with the
 * same latch.
 */
#include "shell/pause.h"

#include <string>

#include "platform/keyplaces.h"
#include "player/player.h"

PauseAsk AskOf(const InputSnapshot& desk, const std::optional<platform::PadState>& pad,
               bool focusLost, bool focusNew) {
    PauseAsk ask;
    ask.toggle = desk.Held(IK_PAUSE) || (pad && pad->start);
    ask.resume = (desk.buttons & 1) != 0 || (pad && pad->confirm);
    ask.focusLost = focusLost;
    ask.focusNew = focusNew;
    return ask;
}

bool NextPaused(const PauseAsk& ask, PauseLatch& latch) {
    // A toggle held for three frames flips the pause on the first alone. A fresh toggle also hides
    // a resume press of the same frame.
    if (ask.toggle && !latch.toggleHeld)
        latch.paused = !latch.paused;
    else if (latch.paused && ask.resume && !latch.clickHeld && !ask.focusNew)
        latch.paused = false;
    // Comes after the presses, so losing the focus wins over a resume in the same frame.
    if (ask.focusLost) latch.paused = true;
    // Recorded even when the press was refused: a click held since the window took the focus
    // cannot resume once focusNew drops, until it is let go and pressed again.
    latch.toggleHeld = ask.toggle;
    latch.clickHeld = ask.resume;
    return latch.paused;
}

namespace {

void PrintCentred(const std::string& text, int baseline) {
    MFont.Print(text, (ScreenW - MFont.Width(text)) / 2, baseline);
}

}  // namespace

const std::string& PauseKeysLine(PauseInvite invite, const std::string& pauseKey) {
    static const std::string replay = "The recording was paused here: the replay goes on by itself";
    // Built again only when the key's name changes: no allocation per frame.
    static std::string builtFor, keys, pad;
    if (keys.empty() || builtFor != pauseKey) {
        builtFor = pauseKey;
        keys = pauseKey + " or click to resume, Escape to quit";
        pad = pauseKey + ", click, Start or A to resume; Escape or hold Back to quit";
    }
    switch (invite) {
        case PauseInvite::Replay:
            return replay;
        case PauseInvite::KeysAndPad:
            return pad;
        case PauseInvite::Keys:
            break;
    }
    return keys;
}

int PauseLinesMiddle(bool shipThere, float shipScreenY, int screenH) {
    // With screenH 480, a ship at 240 counts as below, giving 120; one at 100 gives 360.
    const bool shipBelow = !shipThere || shipScreenY >= screenH / 2.0f;
    return shipBelow ? screenH / 4 : screenH - screenH / 4;
}

void DrawPauseScreen(PauseInvite invite) {
    static const std::string title = "Paused";
    ol::Blenders::Set(ol::Blenders::kAlpha);
    ol::Rect(0.0f, 0.0f, static_cast<float>(ScreenW), static_cast<float>(ScreenH))
        .Draw(ol::Rgba(0.0, 0.0, 0.0, 0.6));
    const int line = MFont.Height(title);
    const int middle =
        PauseLinesMiddle(P1 != nullptr, P1 != nullptr ? P1->y - CamY : 0.0f, ScreenH);
    PrintCentred(title, middle - line);
    PrintCentred(PauseKeysLine(invite, platform::LayoutCommandKeys().pause), middle + line);
}
