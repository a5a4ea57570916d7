#pragma once
// What a program settles first thing, before any file, thread or driver.
#include <string>

namespace platform {

// Descriptors 0, 1 and 2 that were closed are opened on /dev/null, so that
// the next file opened never takes one of them and gets the program's or a
// library's lines written into it.
void KeepStandardStreams();

// A file-size limit (ulimit -f) and a reader gone from a pipe make writes fail
// (EFBIG, EPIPE) for the writer to handle, instead of killing the process.
// A child forked from any thread starts with no signal blocked and these two
// back to their defaults.
void LetWritesFail();

// Address space a program needs below the software rasteriser's threads, in
// megabytes: for a window, and for a video (its encoder's frames on top).
constexpr long kWindowAddressSpaceMb = 384;
constexpr long kVideoAddressSpaceMb = 768;
// What each of the rasteriser's threads takes of the address space.
constexpr long kRasteriserThreadMb = 32;

// Under an address-space limit (ulimit -v): malloc keeps to one arena, and
// the software rasteriser starts only the threads that fit above neededMb
// (none at all on the least), unless LP_NUM_THREADS says how many. Before
// any thread or driver starts.
void FitToAddressSpace(long neededMb);

// "" when the address-space limit leaves neededMb; otherwise what to say,
// e.g. "the address-space limit (ulimit -v) of 50 MB is too small: drawing
// needs at least 384 MB".
std::string AddressSpaceShortfall(long neededMb);

}  // namespace platform
