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

// Address space a window needs below the software rasteriser's threads, in
// megabytes.
constexpr long kWindowAddressSpaceMb = 384;
// What each of the rasteriser's threads takes of the address space.
constexpr long kRasteriserThreadMb = 32;

// Under an address-space limit (ulimit -v): malloc keeps to one arena, and
// the software rasteriser starts only the threads that fit above neededMb
// (none at all on the least), each taking besideMb more for a thread of the
// caller's own beside it, unless LP_NUM_THREADS says how many. Before any
// thread or driver starts. Returns how many threads fit, at most one per
// core (one per core when there is no limit).
long FitToAddressSpace(long neededMb, long besideMb = 0);

// "" when the address-space limit leaves neededMb; otherwise what to say,
// e.g. "the address-space limit (ulimit -v) of 50 MB is too small: drawing
// needs at least 384 MB" (what names the work instead of "drawing").
std::string AddressSpaceShortfall(long neededMb, const std::string& what = "drawing");

}  // namespace platform
