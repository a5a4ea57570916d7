#include "shell/displaycheck.h"

// The desktop is part of Windows itself: there is no display server to ask.
bool DisplayAnswers() { return true; }
