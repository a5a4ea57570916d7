#pragma once

// Kills and experience top left, fps and refresh rate top right.
void DrawHUD();
