#include "demo/demofile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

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

bool ParseDemo(const unsigned char* data, size_t size, Demo& demo, std::string& error) {
    if (size == 0) {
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
    Demo out;
    out.header.width = Get16(data + 8);
    out.header.height = Get16(data + 10);
    out.header.seed = Get32(data + 12);
    if (out.header.width < kDemoMinWidth || out.header.height < kDemoMinHeight ||
        out.header.width > kDemoMaxSide || out.header.height > kDemoMaxSide) {
        error = "absurd screen size " + std::to_string(out.header.width) + "x" +
                std::to_string(out.header.height);
        return false;
    }
    const std::uint32_t count = Get32(data + 16);
    if (count > kDemoMaxFrames) {
        error = "absurd frame count " + std::to_string(count);
        return false;
    }
    const size_t held = (size - kDemoHeaderBytes) / kDemoFrameBytes;
    if (held < count) {
        error = "truncated: " + std::to_string(count) + " frames announced, " +
                std::to_string(held) + " present";
        return false;
    }
    if (size != kDemoHeaderBytes + count * kDemoFrameBytes) {
        error = "trailing bytes after " + std::to_string(count) + " frames";
        return false;
    }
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
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    // The size is checked before anything is read, so a huge file is refused
    // without being loaded.
    constexpr long kMaxBytes = kDemoHeaderBytes + long{kDemoMaxFrames} * kDemoFrameBytes;
    std::vector<unsigned char> bytes;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok && size > kMaxBytes) {
        std::fclose(file);
        error = "absurd size (" + std::to_string(size) + " bytes)";
        return false;
    }
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok) {
        error = "cannot read";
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
    if (file != nullptr) std::fclose(file);
}

bool DemoWriter::Open(const std::string& to, const DemoHeader& header, std::string& error) {
    path = to;
    frames = 0;
    failed = false;
    file = std::fopen((path + ".part").c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ".part: " + std::strerror(errno);
        return false;
    }
    std::vector<unsigned char> bytes;
    PutHeader(bytes, header, 0);
    failed = std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size();
    return true;
}

void DemoWriter::Add(const DemoFrame& frame) {
    if (file == nullptr) return;
    // More would make a file no reader accepts.
    if (frames >= kDemoMaxFrames) {
        failed = true;
        return;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(kDemoFrameBytes);
    PutFrame(bytes, frame);
    failed = failed || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size();
    ++frames;
}

bool DemoWriter::Finish(std::string& error) {
    if (file == nullptr) {
        error = "no demo is being written";
        return false;
    }
    std::vector<unsigned char> count;
    Put32(count, frames);
    failed = failed || std::fseek(file, 16, SEEK_SET) != 0 ||
             std::fwrite(count.data(), 1, count.size(), file) != count.size();
    failed = std::fclose(file) != 0 || failed;
    file = nullptr;
    const std::string part = path + ".part";
    if (failed || std::rename(part.c_str(), path.c_str()) != 0) {
        error = "cannot write " + part;
        return false;
    }
    return true;
}
