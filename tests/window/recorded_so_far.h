#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/demofile.h"

namespace qvtest {

// The frames recorded so far: the recorder writes each whole as it is played
// into the .part file, whose frame count stays 0 until the end.
inline std::vector<DemoFrame> RecordedSoFar(const std::string& part) {
    std::ifstream in(part, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() <= kDemoHeaderBytes) return {};
    const std::uint32_t count = (bytes.size() - kDemoHeaderBytes) / kDemoFrameBytes;
    bytes.resize(kDemoHeaderBytes + count * kDemoFrameBytes);
    for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<unsigned char>(count >> (8 * i));
    Demo demo;
    std::string error;
    if (!ParseDemo(bytes.data(), bytes.size(), demo, error)) return {};
    return demo.frames;
}

}  // namespace qvtest
