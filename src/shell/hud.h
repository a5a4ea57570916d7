#pragma once

// Kills and experience top left, fps and refresh rate top right.
void DrawHUD();
// The note that a screenshot was saved, small, in the bottom-left corner;
// not one of the HUD's lines.
void DrawScreenshotNote();
