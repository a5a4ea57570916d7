#pragma once
#include <string>

// The programs' messages: one line each on standard error, the prefix first
// ("quorvane: " until SetFailPrefix says otherwise).
// Something that failed.
void Fail(const std::string& what);
// Something worth saying that is not a failure: a fallback taken, where files go.
void Note(const std::string& what);
// text with each line break written as \n (a carriage return as \r), so
// that a file name holding one leaves the message on one line.
std::string OnOneLine(const std::string& text);
// What Fail and Note put first from now on, e.g. a program name and the file
// it was given.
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
