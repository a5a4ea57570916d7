#pragma once
#include <string>

// Start-up's messages: one line on standard error, "quorvane: " first.
void Fail(const std::string& what);
// text with each line break written as \n (a carriage return as \r), so
// that a file name holding one leaves the message on one line.
std::string OnOneLine(const std::string& text);
// What Fail puts first from now on, e.g. a program name and the file it was given.
void SetFailPrefix(const std::string& prefix);
// Why Allegro could not start: nearly always the X display.
std::string ProgramProblem();
// Why a screen mode could not be set.
std::string ScreenProblem();
// "a window of WxH".
std::string WindowName(int width, int height);
