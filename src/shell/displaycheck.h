#pragma once
#include <string>

// Whether the display answers before the program starts on it: false, after
// one line saying why, where it refuses or stays silent; true otherwise,
// leaving other failures to the start-up's own retries. One implementation
// per system (Windows' desktop has no server to ask).
bool DisplayAnswers();
// The one line of a start that a silent display left waiting.
std::string Unanswered();
