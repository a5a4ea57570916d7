#include <malloc.h>

#include "shell/startup.h"

// The GL driver allocates and frees large blocks around every draw; by
// default glibc maps them fresh and hands freed memory back each time, and
// the page faults cost more than the drawing.
void HoldHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}
