#pragma once
// What a program printed, taken apart by the tests that run the game or the
// demo program.
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The world's digest from quorvane-demo's output ("digest HEX"), or "".
inline std::string DigestOf(const std::string& out) {
    for (const std::string& line : Lines(out))
        if (line.rfind("digest ", 0) == 0) return line.substr(7);
    return "";
}

}  // namespace qvtest
