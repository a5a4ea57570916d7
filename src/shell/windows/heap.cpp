#include "shell/startup.h"

// Windows' heap keeps freed blocks for reuse by itself.
void HoldHeap() {}
