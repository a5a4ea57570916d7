#include "demo/demofile.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "ol/core/File.h"

namespace {

constexpr char kMagic[6] = {'Q', 'V', 'D', 'E', 'M', 'O'};
// In a frame's keys word: the frame is paused.
constexpr unsigned kPausedBit = 1u << 15;

void Put16(std::vector<unsigned char>& out, std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}

std::uint16_t Get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t FloatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float BitsFloat(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void PutHeader(std::vector<unsigned char>& out, const DemoHeader& h, std::uint32_t frames) {
    out.insert(out.end(), kMagic, kMagic + sizeof kMagic);
    Put16(out, kDemoVersion);
    Put16(out, static_cast<std::uint16_t>(h.width));
    Put16(out, static_cast<std::uint16_t>(h.height));
    Put32(out, h.seed);
    Put32(out, frames);
}

void PutFrame(std::vector<unsigned char>& out, const DemoFrame& f) {
    Put32(out, FloatBits(f.delta));
    Put16(out, static_cast<std::uint16_t>(f.input.keys | (f.input.paused ? kPausedBit : 0u)));
    Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(f.input.mouseX)));
    Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(f.input.mouseY)));
    out.push_back(static_cast<unsigned char>(f.input.buttons));
}

std::string FrameFault(size_t index, const std::string& what) {
    return "frame " + std::to_string(index + 1) + ": " + what;
}

}  // namespace

bool ParseDemoHeader(const unsigned char* data, size_t size, std::uint64_t fileSize,
                     DemoHeader& header, std::uint32_t& frames, std::string& error) {
    if (fileSize == 0) {
        error = "empty file";
        return false;
    }
    if (std::memcmp(data, kMagic, std::min(size, sizeof kMagic)) != 0) {
        error = "not a Quorvane demo (wrong magic)";
        return false;
    }
    if (size < kDemoHeaderBytes) {
        error = "truncated header (" + std::to_string(size) + " of " +
                std::to_string(kDemoHeaderBytes) + " bytes)";
        return false;
    }
    const unsigned version = Get16(data + 6);
    if (version < kDemoVersion) {
        error = "format version " + std::to_string(version) +
                " is from an older Quorvane, which had no pause; this program reads version " +
                std::to_string(kDemoVersion);
        return false;
    }
    if (version != kDemoVersion) {
        error = "format version " + std::to_string(version) + ", this program reads version " +
                std::to_string(kDemoVersion);
        return false;
    }
    DemoHeader out;
    out.width = Get16(data + 8);
    out.height = Get16(data + 10);
    out.seed = Get32(data + 12);
    if (out.width < kDemoMinWidth || out.height < kDemoMinHeight || out.width > kDemoMaxSide ||
        out.height > kDemoMaxSide) {
        error =
            "absurd screen size " + std::to_string(out.width) + "x" + std::to_string(out.height);
        return false;
    }
    const std::uint32_t count = Get32(data + 16);
    if (count > kDemoMaxFrames) {
        error = "absurd frame count " + std::to_string(count);
        return false;
    }
    const std::uint64_t held = (fileSize - kDemoHeaderBytes) / kDemoFrameBytes;
    if (held < count) {
        error = "truncated: " + std::to_string(count) + " frames announced, " +
                std::to_string(held) + " present";
        return false;
    }
    if (count == 0 && fileSize > kDemoHeaderBytes) {
        // The recorder counts its frames in the header only when it finishes.
        error = "an unfinished recording, refused as incomplete (its header counts no frames, "
                "yet " +
                std::to_string(fileSize - kDemoHeaderBytes) +
                " bytes follow): the recorder was cut off before it could finish";
        return false;
    }
    if (fileSize != kDemoHeaderBytes + std::uint64_t{count} * kDemoFrameBytes) {
        error = "trailing bytes after " + std::to_string(count) + " frames";
        return false;
    }
    header = out;
    frames = count;
    return true;
}

bool ParseDemo(const unsigned char* data, size_t size, Demo& demo, std::string& error) {
    Demo out;
    std::uint32_t count = 0;
    if (!ParseDemoHeader(data, size, size, out.header, count, error)) return false;
    out.frames.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data + kDemoHeaderBytes + i * kDemoFrameBytes;
        DemoFrame& f = out.frames[i];
        f.delta = BitsFloat(Get32(p));
        const unsigned keys = Get16(p + 4);
        f.input.keys = keys & ~kPausedBit;
        f.input.paused = (keys & kPausedBit) != 0;
        f.input.mouseX = static_cast<std::int16_t>(Get16(p + 6));
        f.input.mouseY = static_cast<std::int16_t>(Get16(p + 8));
        f.input.buttons = p[10];
        if (!std::isfinite(f.delta) || f.delta < 0.0f || f.delta > kDemoMaxDelta) {
            error = FrameFault(i, "Delta out of range");
            return false;
        }
        if ((f.input.keys & ~kAllInputKeys) != 0) {
            error = FrameFault(i, "unknown keys");
            return false;
        }
        if (f.input.buttons > 7) {
            error = FrameFault(i, "unknown mouse buttons");
            return false;
        }
    }
    demo = std::move(out);
    return true;
}

bool ReadDemo(const std::string& path, Demo& demo, std::string& error) {
    constexpr size_t kMaxBytes = kDemoHeaderBytes + size_t{kDemoMaxFrames} * kDemoFrameBytes;
    ol::InputFile file;
    std::string why;
    if (!file.Open(path, kMaxBytes, "a demo", why)) {
        error = file.IsOpen() ? why : "cannot open: " + why;
        return false;
    }
    // The header is judged against the file's size before the body is read,
    // so neither a huge file nor a damaged one is loaded.
    std::vector<unsigned char> bytes(std::min(file.Size(), kDemoHeaderBytes));
    DemoHeader header;
    std::uint32_t count = 0;
    if (!file.Read(bytes.data(), bytes.size(), why)) {
        error = "cannot read: " + why;
        return false;
    }
    if (!ParseDemoHeader(bytes.data(), bytes.size(), file.Size(), header, count, error))
        return false;
    bytes.resize(file.Size());
    if (!file.Read(bytes.data() + kDemoHeaderBytes, bytes.size() - kDemoHeaderBytes, why)) {
        error = "cannot read: " + why;
        return false;
    }
    return ParseDemo(bytes.data(), bytes.size(), demo, error);
}

std::vector<unsigned char> EncodeDemo(const Demo& demo) {
    std::vector<unsigned char> out;
    out.reserve(kDemoHeaderBytes + demo.frames.size() * kDemoFrameBytes);
    PutHeader(out, demo.header, static_cast<std::uint32_t>(demo.frames.size()));
    for (const DemoFrame& f : demo.frames) PutFrame(out, f);
    return out;
}

DemoWriter::~DemoWriter() {
    if (fd >= 0) close(fd);
}

bool DemoWriter::CanWrite(const std::string& path, std::string& error) {
    if (const char* kind = ol::Unreplaceable(path.c_str())) {
        error = std::string(kind) + "; a demo is never written over one";
        return false;
    }
    return true;
}

bool DemoWriter::Open(const std::string& to, const DemoHeader& header, std::string& error) {
    path = to;
    part = path + ".part";
    frames = 0;
    failed = false;
    sealed = false;
    if (!CanWrite(path, error)) return false;
    std::string why;
    fd = ol::CreateNewFile(part, why);
    if (fd < 0) {
        error = "cannot write " + part + ": " + why;
        return false;
    }
    buffer.clear();
    PutHeader(buffer, header, 0);
    failed = !WriteAll(buffer);
    return true;
}

bool DemoWriter::WriteAll(const std::vector<unsigned char>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void DemoWriter::Add(const DemoFrame& frame) {
    if (fd < 0 || failed) return;
    writing = true;
    // A demo sealed from another thread takes no more frames.
    if (sealed) {
        writing = false;
        return;
    }
    // More would make a file no reader accepts.
    if (frames >= kDemoMaxFrames) {
        failed = full = true;
    } else {
        buffer.clear();
        PutFrame(buffer, frame);
        // A frame only counts once it is wholly on disk.
        if (WriteAll(buffer))
            ++frames;
        else
            failed = true;
    }
    writing = false;
}

bool DemoWriter::WriteCount() {
    const std::uint32_t count = frames;
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(count & 0xff), static_cast<unsigned char>((count >> 8) & 0xff),
        static_cast<unsigned char>((count >> 16) & 0xff), static_cast<unsigned char>(count >> 24)};
    // A half-written frame left by a failed write goes, so the count holds.
    const off_t length =
        static_cast<off_t>(kDemoHeaderBytes + std::uint64_t{count} * kDemoFrameBytes);
    // lseek and write rather than pwrite: Seal runs in a signal handler.
    return lseek(fd, 16, SEEK_SET) == 16 &&
           write(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes) &&
           ftruncate(fd, length) == 0;
}

void DemoWriter::Seal() {
    if (fd < 0 || sealed.exchange(true)) return;
    // The game thread may be writing a frame; it finishes within moments.
    for (int i = 0; writing && i < 500; ++i) poll(nullptr, 0, 1);
    if (WriteCount() && ol::Unreplaceable(path.c_str()) == nullptr)
        rename(part.c_str(), path.c_str());
}

bool DemoWriter::Finish(std::string& error) {
    if (fd < 0) {
        error = "no demo is being written";
        return false;
    }
    failed = sealed.exchange(true) || !WriteCount() || failed;
    failed = close(fd) != 0 || failed;
    fd = -1;
    if (failed) {
        error = full ? "the run outlasted a demo's limit of " + std::to_string(kDemoMaxFrames) +
                           " frames; the first ones are kept in " + part
                     : "cannot write " + part;
        return false;
    }
    // What took the name during the run is left alone, and so is the demo.
    if (const char* kind = ol::Unreplaceable(path.c_str())) {
        error = "now " + std::string(kind) + "; the demo is kept in " + part;
        return false;
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        error = std::string("cannot replace it: ") + std::strerror(errno) +
                "; the demo is kept in " + part;
        return false;
    }
    return true;
}

void DemoWriter::Discard() {
    if (fd < 0) return;
    sealed = true;
    close(fd);
    fd = -1;
    unlink(part.c_str());
}
