#pragma once
// The demo file: a header (magic, format version, screen size, seed) and, per
// frame, the Delta used and the input snapshot. Little-endian throughout:
//
//   0  "QVDEMO"          6 bytes
//   6  version           u16 (kDemoVersion)
//   8  width, height     u16 each, screen pixels
//  12  seed              u32, what the rules' Rand() was seeded with
//  16  frame count       u32
//  20  frames            11 bytes each: Delta f32, keys u16 (InputKey bits; the
//                        top bit set on a paused frame), mouse x and y i16, buttons u8
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ol/core/FpsCounter.h"
#include "world/rate.h"
#include "world/world.h"

constexpr std::uint16_t kDemoVersion = 2;
constexpr size_t kDemoHeaderBytes = 20;
constexpr size_t kDemoFrameBytes = 11;
// Bounds a demo must keep; beyond them a file is taken as damaged.
constexpr int kDemoMinWidth = 320, kDemoMinHeight = 240;
constexpr int kDemoMaxSide = 4096;
constexpr std::uint32_t kDemoMaxFrames = 10000000;  // over 32 hours at 85 fps
constexpr float kDemoMaxDelta = 1000.0f;            // a frame of nearly 12 s
// Every demo the recorder keeps, the reader plays: the frame counter's
// largest Delta fits the bound.
static_assert(kDemoMaxDelta >= kRuleFrameRate * ol::FpsCounter::kStallMilliseconds / 1000.0,
              "the frame counter measures Deltas the reader refuses");

struct DemoHeader {
    int width = 800;   // screen pixels
    int height = 600;  // screen pixels
    std::uint32_t seed = 0;
};

struct DemoFrame {
    float delta = 0.0f;  // the frame's Delta
    InputSnapshot input;
};

struct Demo {
    DemoHeader header;
    std::vector<DemoFrame> frames;
};

// Checks a header (size bytes of it at data) against the whole file's size,
// before any frame is read; the frame count goes to frames. False, with the
// fault in error, as ParseDemo words it.
bool ParseDemoHeader(const unsigned char* data, size_t size, std::uint64_t fileSize,
                     DemoHeader& header, std::uint32_t& frames, std::string& error);
// Decodes a whole demo from memory. False, with the fault in error (no file
// name), when the bytes are not a demo this program can play.
bool ParseDemo(const unsigned char* data, size_t size, Demo& demo, std::string& error);
// Reads and decodes a demo file; error names the fault, not the file. Only a
// regular file is read, opened without waiting, its header checked first.
bool ReadDemo(const std::string& path, Demo& demo, std::string& error);
// The encoded bytes of a demo, as the writer leaves them.
std::vector<unsigned char> EncodeDemo(const Demo& demo);

// The rules for a file the program writes (a demo, a video): it is made as
// path + ".part" and takes its name only once whole. CanReplace is false,
// with error, when path is a folder, a device, a named pipe or a socket,
// which what ("a demo", "a video") is never written over. TakeName renames
// part to path unless path has meanwhile become one of those; false, with
// error saying so and that the file is kept in part.
bool CanReplace(const std::string& path, const char* what, std::string& error);
bool TakeName(const std::string& part, const std::string& path, const char* what,
              std::string& error);

// Why a recording ended without a demo: the run ended before its first frame.
constexpr const char* kNothingRecorded = "nothing was recorded";

// Writes a demo frame by frame into path + ".part" and renames it to path
// when finished, so a half-written demo is never seen under its name.
class DemoWriter {
public:
    DemoWriter() = default;
    ~DemoWriter();  // an unfinished demo stays as its .part file
    DemoWriter(const DemoWriter&) = delete;
    DemoWriter& operator=(const DemoWriter&) = delete;

    // False, with error, when path is a folder, a device, a named pipe or a
    // socket, which a demo never replaces; for a check before a run starts.
    static bool CanWrite(const std::string& path, std::string& error);
    // Creates a new .part file (whatever had its name is removed first) and
    // writes the header with no frames yet. False, with error, as CanWrite
    // says, or when the .part file cannot be made or the header written.
    bool Open(const std::string& path, const DemoHeader& header, std::string& error);
    // False only for the frame at which recording stops (a write fault or
    // the frame limit), so that the caller says so once; Failure() says why.
    bool Add(const DemoFrame& frame);
    // Why recording stopped before the end, "" while it has not.
    std::string Failure() const;
    // Writes the frame count, flushes the file to disk, renames and closes.
    // False on any write fault, and when path has meanwhile become what
    // Open refuses: the demo then stays in the .part file, which error
    // names with what it holds. A demo of no frames never replaces what has
    // the name: its .part is removed and error is kNothingRecorded.
    bool Finish(std::string& error);
    // For a process about to end at once, from any thread or a signal
    // handler: the frames wholly written so far become the demo under its
    // name (unless the name now stands for what Open refuses), and no more
    // are added; with no frame written, the .part is removed instead. A
    // frame still being written after half a second leaves the .part as it
    // is, unfinished. True when a demo took the name. Async-signal-safe.
    bool Seal();
    // Closes and removes the .part file: there is no demo to keep.
    void Discard();
    bool IsOpen() const { return fd >= 0; }
    std::uint32_t Frames() const { return frames; }

private:
    // errno of a failed write, 0 when all of bytes is at offset.
    static int WriteAt(int file, std::uint64_t offset, const unsigned char* data, size_t size);
    // Writes the count, drops a half-written frame and syncs; errno or 0.
    int WriteCount(int file);
    bool End(int file, std::string& error);

    std::string path, part;
    // Read by Seal on any thread; whoever first sets sealed ends its use.
    std::atomic<int> fd{-1};
    std::vector<unsigned char> buffer;  // one frame's bytes, kept to spare allocations
    std::atomic<std::uint32_t> frames{0};
    std::atomic<bool> writing{false};
    std::atomic<bool> sealed{false};
    bool failed = false;
    int fault = 0;  // errno of the write that failed, 0 for the frame limit
};
