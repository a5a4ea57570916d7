/*
 * Fills the world with the background: one opaque copy when the image covers both dimensions,
 * otherwise a grid from the origin whose last column and row may overrun the edge. BackgroundTiles
 * counts that same grid without drawing.
 */
#include "shell/background.h"

#include "world/world.h"

namespace {

bool CoversWorld(int w, int h) { return w >= WorldW() && h >= WorldH(); }

}  // namespace

int BackgroundTiles(int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    if (CoversWorld(w, h)) return 1;
    // An 800 x 600 image in a 2000 x 1000 world needs 3 columns and 2 rows, so 6.
    int columns = 0, rows = 0;
    for (int x = 0; x < WorldW(); x += w) ++columns;
    for (int y = 0; y < WorldH(); y += h) ++rows;
    return columns * rows;
}

void DrawBG() {
    if (BmpBG == nullptr) return;
    const int w = BmpBG->Width();
    const int h = BmpBG->Height();
    // An empty image would never advance the tiling loop.
    if (w <= 0 || h <= 0) return;
    if (CoversWorld(w, h)) {
        BmpBG->CopyOpaque(0.0f, 0.0f);
        return;
    }
    BmpBG->StartFastBlitting(1.0f);
    for (int y = 0; y < WorldH(); y += h)
        for (int x = 0; x < WorldW(); x += w) BmpBG->FastBlit(x, y);
    BmpBG->FinishFastBlitting();
}
