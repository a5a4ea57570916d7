#pragma once

// How many copies of a w x h background cover the world (1 when it is big enough; 0 for an empty
// image).
int BackgroundTiles(int w, int h);
void DrawBG();
