#include "shell/displaycheck.h"

// The desktop is part of Windows itself: there is no display server to ask.
bool DisplayAnswers() { return true; }

std::string Unanswered() { return "the desktop does not answer"; }
