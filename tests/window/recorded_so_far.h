#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/demofile.h"
#include "window/game_process.h"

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

// A recording under way in another process, watched through its .part file:
// the game is judged by the frames it recorded, however slowly a busy
// machine plays them.
class RecordingWatch {
public:
    explicit RecordingWatch(const std::string& demo) : part(demo + ".part") {}

    // Waits until n more frames have been recorded.
    bool Played(size_t n) const {
        const size_t until = RecordedSoFar(part).size() + n;
        return WaitFor(kStartSeconds, [&] { return RecordedSoFar(part).size() >= until; });
    }
    // Waits until a frame recorded from now on passes test (on its input).
    template <class Test>
    bool WaitForFrame(Test test) const {
        const size_t from = RecordedSoFar(part).size();
        return WaitFor(kStartSeconds, [&] {
            const std::vector<DemoFrame> frames = RecordedSoFar(part);
            for (size_t i = from; i < frames.size(); ++i)
                if (test(frames[i].input)) return true;
            return false;
        });
    }

private:
    std::string part;
};

}  // namespace qvtest
