#pragma once

// The window's part of a frame, outside the run: F11 or Alt+Enter ask for
// full screen or its end, and whatever size the desktop gave the window since
// the last frame takes effect. True when the size changed, so that the frame
// shown last no longer stands for what the window shows. Nothing of it
// reaches the input snapshot; without a screen it does nothing.
bool FollowTheWindow();
