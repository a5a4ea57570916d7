#pragma once
#include <string>

// Start-up's messages: one line on standard error, "quorvane: " first.
void Fail(const std::string& what);
// What Fail puts first from now on, e.g. a program name and the file it was given.
void SetFailPrefix(const std::string& prefix);
// The system's way of telling the player one line (shell/linux/failures.cpp,
// shell/windows/failures.cpp).
void SayFailure(const std::string& line);
// Why Allegro could not start: on X nearly always the display.
std::string ProgramProblem();
// Why a screen mode could not be set.
std::string ScreenProblem();
// "a window of WxH".
std::string WindowName(int width, int height);
