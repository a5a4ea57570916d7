/*
 * Checks path strings and words byte counts.
 */
#include "ol/core/File.h"

namespace ol {

bool EmbeddedNul(const std::string& path) { return path.find('\0') != std::string::npos; }

std::string Megabytes(unsigned long long bytes) {
    // One byte gives 1, zero gives 0.
    const unsigned long long mb = (bytes + (1ull << 20) - 1) >> 20;
    return std::to_string(mb) + " MB";
}

}  // namespace ol
