#include "shell/hud.h"

#include <allegro.h>

#include <string>

#include "world/world.h"

void DrawHUD() {
    const std::string kills = ol::ToString(Kills);
    const std::string exp = ol::ToString(Exp);
    const std::string fps = ol::ToString(FPS);
    const std::string rate = ol::ToString(get_refresh_rate());

    MFont.Print("Kills: " + kills, 5, 20);
    MFont.Print("Experience: " + exp, 5, 20 + 2 * MFont.Height(exp));
    FPSFONT.Print("FPS: " + fps, 0, 25, ScreenW - 10, ol::TextRenderer::kAlignRight);
    FPSFONT.Print("Refresh Rate: " + rate, 0, 25 + 2 * FPSFONT.Height(rate), ScreenW - 10,
                  ol::TextRenderer::kAlignRight);
}
