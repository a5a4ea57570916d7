#pragma once
// Demo files written by a test for the programs to read.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/demofile.h"

namespace qvtest {

// Writes bytes as the whole of file, as they are (a demo cut short, say);
// returns the file's name.
inline std::string WriteBytes(const std::filesystem::path& file,
                              const std::vector<unsigned char>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

// A demo of frames frames without input, each with the given Delta, written
// to file; returns the file's name.
inline std::string WriteStillDemo(const std::filesystem::path& file, size_t frames, float delta) {
    Demo demo;
    DemoFrame still;
    still.delta = delta;
    demo.frames.assign(frames, still);
    return WriteBytes(file, EncodeDemo(demo));
}

}  // namespace qvtest
