#pragma once
// A video people can open and post, chosen by its name: ".webm" is VP9 in
// WebM (any browser), ".mp4" H.264 in MP4 (where WebM is not taken); yuv420p
// at a constant 60 frames a second, encoded on a thread of its own through
// FFmpeg's libraries. The file is written as path + ".part" and takes its
// name only once whole.
#include <functional>
#include <memory>
#include <string>

constexpr int kVideoRate = 60;   // frames a second
constexpr int kDefaultCrf = 32;  // constant quality: lower is finer and larger
constexpr int kMaxCrf = 63;

// True when path names a kind of video the writer makes; otherwise false,
// with error saying which names it takes.
bool KnownVideoName(const std::string& path, std::string& error);

class VideoWriter {
public:
    VideoWriter();
    // A video not finished is stopped and its .part file removed: a half
    // video is never left, under its name or beside it.
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Checks path as a demo's target is checked, finds the encoder its name
    // asks for, creates the .part file and starts the encoding thread for
    // frames of width x height (even numbers) at quality crf (0 to kMaxCrf).
    // False, with error in one short phrase, when any of it fails. The
    // encoder asks stopped (from its own thread) before each video frame;
    // once it says true, the frame under way is the last encoded, and Add
    // and Finish fail. The encoder takes at most threads threads (0: one
    // per core).
    bool Open(const std::string& path, int width, int height, int crf, std::string& error,
              std::function<bool()> stopped = nullptr, int threads = 0);
    // Queues a picture (RGBA8 rows, the bottom row first, as GL reads them)
    // to stand for the next count frames of the video; copies it and returns
    // unless the queue is full, then waits for room. False once encoding or
    // writing has failed or been stopped (Finish says why).
    bool Add(const unsigned char* rows, int count);
    // Encodes what is queued, ends the file and gives it its name, renamed
    // while still open and marked as being written, so that no other writer
    // takes the name in between. False, with error, on any fault met since
    // Open, or when the .part file was taken away meanwhile.
    bool Finish(std::string& error);
    // Video frames encoded so far; any thread may ask.
    long FramesDone() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
