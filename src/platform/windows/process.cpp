#include "platform/process.h"

// Windows has none of what these settle on Linux: no descriptors 0 to 2 that
// a file could take, no signal for a full disk or a closed pipe (writes fail
// by themselves), and a 64-bit process's address space has no limit to fit.

namespace platform {

void KeepStandardStreams() {}

void LetWritesFail() {}

void FitToAddressSpace(long) {}

std::string AddressSpaceShortfall(long) { return ""; }

}  // namespace platform
