#include "platform/process.h"

#include <windows.h>

// Windows has none of what these settle on Linux: no descriptors 0 to 2 that
// a file could take, no signal for a full disk or a closed pipe (writes fail
// by themselves), and a 64-bit process's address space has no limit to fit.

namespace platform {

void KeepStandardStreams() {}

void LetWritesFail() {}

long FitToAddressSpace(long, long) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwNumberOfProcessors > 0 ? static_cast<long>(system.dwNumberOfProcessors) : 1;
}

std::string AddressSpaceShortfall(long, const std::string&) { return ""; }

}  // namespace platform
