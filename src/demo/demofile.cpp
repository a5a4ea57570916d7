#include "demo/demofile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "ol/core/File.h"
#include "ol/core/System.h"

namespace {

// Listed as single characters, so there is no terminating zero and the version follows at offset
// 6.
constexpr char kMagic[6] = {'Q', 'V', 'D', 'E', 'M', 'O'};
// In a frame's keys word: the frame is paused.
constexpr unsigned kPausedBit = 1u << 15;

// Low byte first whatever the machine's own order: 800, which is 0x0320, is stored as 0x20, 0x03.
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

// The bytes are widened to unsigned before shifting; a top byte of 0x80 or more shifted by 24 as
// an int would reach the sign bit.
std::uint32_t Get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Copies the bit pattern, so a Delta comes back from the file exactly as it was played, with no
// rounding through text.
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

// Places the magic at 0, version at 6, width at 8, height at 10, seed at 12 and frame count at 16.
// ParseDemoHeader and WriteCount use these offsets as plain numbers, so a change here must be made
// there too. Width and height keep only their low 16 bits.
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

// Frames are numbered from 1 in messages, from 0 in the vector.
std::string FrameFault(size_t index, const std::string& what) {
    return "frame " + std::to_string(index + 1) + ": " + what;
}

}  // namespace

// data holds the first size bytes of a file that is fileSize bytes long, so the header can be
// judged before the rest is loaded. header and frames are set only on success; on failure error
// says why.
bool ParseDemoHeader(const unsigned char* data, size_t size, std::uint64_t fileSize,
                     DemoHeader& header, std::uint32_t& frames, std::string& error) {
    if (fileSize == 0) {
        error = "empty file";
        return false;
    }
    // Compares no more bytes than there are, so a file cut off within the magic is reported below
    // as truncated and not as some other kind of file.
    if (std::memcmp(data, kMagic, std::min(size, sizeof kMagic)) != 0) {
        error = "not a Quorvane demo (wrong magic)";
        return false;
    }
    // The fixed offsets read from here on lie inside the header, so this test must come before
    // them.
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
    // Limits the count before ParseDemo sizes its vector by it.
    if (count > kDemoMaxFrames) {
        error = "absurd frame count " + std::to_string(count);
        return false;
    }
    // The division drops a partial frame: a 45-byte file has 25 bytes after the header and so
    // holds 2 frames, and a header announcing 3 is refused. The subtraction relies on fileSize
    // being no less than size, which was checked above.
    const std::uint64_t held = (fileSize - kDemoHeaderBytes) / kDemoFrameBytes;
    if (held < count) {
        error = "truncated: " + std::to_string(count) + " frames announced, " +
                std::to_string(held) + " present";
        return false;
    }
    if (count == 0 && fileSize > kDemoHeaderBytes) {
        // The recorder counts its frames in the header only when it finishes.
        error =
            "an unfinished recording, refused as incomplete (its header counts no frames, "
            "yet " +
            std::to_string(fileSize - kDemoHeaderBytes) +
            " bytes follow): the recorder was cut off before it could finish";
        return false;
    }
    // With a count of 2 the size must be exactly 42 bytes. Too few frames were refused above, so
    // what differs here is surplus.
    if (fileSize != kDemoHeaderBytes + std::uint64_t{count} * kDemoFrameBytes) {
        error = "trailing bytes after " + std::to_string(count) + " frames";
        return false;
    }
    header = out;
    frames = count;
    return true;
}

// Builds the result apart and moves it into demo at the end, so the caller's demo is untouched
// when a frame is refused.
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
        // Through int16_t first, so that the sign survives the widening to int.
        f.input.mouseX = static_cast<std::int16_t>(Get16(p + 6));
        f.input.mouseY = static_cast<std::int16_t>(Get16(p + 8));
        f.input.buttons = p[10];
        // NaN compares false with both limits, so it needs the isfinite test to be refused.
        if (!std::isfinite(f.delta) || f.delta < 0.0f || f.delta > kDemoMaxDelta) {
            error = FrameFault(i, "Delta out of range");
            return false;
        }
        // Bit 15 was taken out as the pause flag above; any other bit outside the known keys
        // refuses the demo.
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

// Reads in two steps from one open file: the header's bytes, then the rest behind them. ParseDemo
// goes over the header again, so the values from the first pass serve just to decide whether to go
// on.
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
    // An empty file makes this a read of zero bytes, and ParseDemoHeader then names the fault.
    if (!file.Read(bytes.data(), bytes.size(), why)) {
        error = "cannot read: " + why;
        return false;
    }
    if (!ParseDemoHeader(bytes.data(), bytes.size(), file.Size(), header, count, error))
        return false;
    // Growing the vector keeps the header bytes already in it; the second read fills in from
    // kDemoHeaderBytes on.
    bytes.resize(file.Size());
    if (!file.Read(bytes.data() + kDemoHeaderBytes, bytes.size() - kDemoHeaderBytes, why)) {
        error = "cannot read: " + why;
        return false;
    }
    return ParseDemo(bytes.data(), bytes.size(), demo, error);
}

// The number of frames is known here, so the header gets its final count at once, unlike a
// DemoWriter's.
std::vector<unsigned char> EncodeDemo(const Demo& demo) {
    std::vector<unsigned char> out;
    out.reserve(kDemoHeaderBytes + demo.frames.size() * kDemoFrameBytes);
    PutHeader(out, demo.header, static_cast<std::uint32_t>(demo.frames.size()));
    for (const DemoFrame& f : demo.frames) PutFrame(out, f);
    return out;
}

DemoWriter::~DemoWriter() {
    const int file = fd;
    // A sealed demo's descriptor belongs to the sealer until the process ends.
    if (file >= 0 && !sealed.exchange(true)) ol::CloseFile(file);
}

bool CanReplace(const std::string& path, const char* what, std::string& error) {
    // An empty name would make the hidden ".part" of the folder itself.
    if (path.empty()) {
        error = std::string("no file name given for ") + what;
        return false;
    }
    if (ol::EmbeddedNul(path)) {
        error = std::strerror(EINVAL);
        return false;
    }
    if (const char* kind = ol::Unreplaceable(path.c_str())) {
        error = std::string(kind) + "; " + what + " is never written over one";
        return false;
    }
    return true;
}

bool TakeName(const std::string& part, const std::string& path, const char* what,
              std::string& error) {
    // What took the name meanwhile is left alone, and so is the file.
    if (const char* kind = ol::Unreplaceable(path.c_str())) {
        error = "now " + std::string(kind) + "; " + what + " is kept in " + part;
        return false;
    }
    if (const int e = ol::RenameOver(part.c_str(), path.c_str())) {
        error = std::string("cannot replace it: ") + std::strerror(e) + "; " + what +
                " is kept in " + part;
        return false;
    }
    return true;
}

bool DemoWriter::CanWrite(const std::string& path, std::string& error) {
    return CanReplace(path, "a demo", error);
}

bool DemoWriter::Open(const std::string& to, const DemoHeader& header, std::string& error) {
    path = to;
    part = path + ".part";
    frames = 0;
    failed = false;
    fault = 0;
    sealed = false;
    if (!CanWrite(path, error)) return false;
    std::string why;
    const int file = ol::CreateNewFile(part, why);
    if (file < 0) {
        error = "cannot write " + part + ": " + why;
        return false;
    }
    buffer.clear();
    PutHeader(buffer, header, 0);
    // A disk that cannot take the header takes no run either: said now,
    // before anyone plays.
    if (const int e = WriteAt(file, 0, buffer.data(), buffer.size())) {
        ol::RemoveFile(part.c_str());
        ol::CloseFile(file);
        error = "cannot write " + part + ": " + std::strerror(e);
        return false;
    }
    fd = file;
    return true;
}

// At a fixed place: a frame written late can land nowhere but in its own
// place. A plain system call on Linux, so a signal handler may use it.
int DemoWriter::WriteAt(int file, std::uint64_t offset, const unsigned char* data, size_t left) {
    return ol::WriteAt(file, offset, data, left);
}

// Returns false once, at the frame that fails. Later calls return true and write nothing, so a
// caller that reports each false reports a failure a single time.
bool DemoWriter::Add(const DemoFrame& frame) {
    const int file = fd;
    if (file < 0 || failed) return true;
    // Raised before sealed is read, while Seal sets sealed before it reads writing. Whichever
    // comes first, either this frame is given up or Seal waits for it; in the other order both
    // could go ahead.
    writing = true;
    // A demo sealed from another thread takes no more frames.
    if (sealed) {
        writing = false;
        return true;
    }
    // More would make a file no reader accepts.
    if (frames >= kDemoMaxFrames) {
        // fault stays 0 here, which is how Failure tells the frame limit from a write error.
        failed = true;
    } else {
        buffer.clear();
        PutFrame(buffer, frame);
        // The count gives the place: with 2 frames written, the third goes to byte 20 + 2 * 11 =
        // 42.
        const std::uint32_t count = frames;
        // A frame only counts once it is wholly on disk.
        fault = WriteAt(file, kDemoHeaderBytes + std::uint64_t{count} * kDemoFrameBytes,
                        buffer.data(), buffer.size());
        if (fault == 0)
            frames = count + 1;
        else
            failed = true;
    }
    writing = false;
    return !failed;
}

std::string DemoWriter::Failure() const {
    if (!failed) return "";
    if (fault == 0)
        return "the run outlasted a demo's limit of " + std::to_string(kDemoMaxFrames) + " frames";
    return "cannot write " + part + " at frame " + std::to_string(frames + 1) + ": " +
           std::strerror(fault);
}

int DemoWriter::WriteCount(int file) {
    const std::uint32_t count = frames;
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(count & 0xff), static_cast<unsigned char>((count >> 8) & 0xff),
        static_cast<unsigned char>((count >> 16) & 0xff), static_cast<unsigned char>(count >> 24)};
    // A half-written frame left by a failed write goes, so the count holds.
    const std::uint64_t length = kDemoHeaderBytes + std::uint64_t{count} * kDemoFrameBytes;
    if (const int e = WriteAt(file, 16, bytes, sizeof bytes)) return e;
    if (const int e = ol::SetLength(file, length)) return e;
    // On disk before the name is taken: after a power cut the name holds
    // this demo or the one before, never an empty file.
    return ol::SyncToDisk(file);
}

bool DemoWriter::Seal() {
    const int file = fd;
    if (file < 0 || sealed.exchange(true)) return false;
    // The game thread may be writing a frame; it finishes within moments.
    for (int i = 0; writing && i < 500; ++i) ol::PauseMilliseconds(1);
    // One that has not leaves the .part as it is, refused as unfinished:
    // its late write may still land.
    if (writing) return false;
    // A run cut short before its first frame leaves the name as it was.
    if (frames == 0) {
        if (ol::StillNamed(file, part.c_str())) ol::RemoveFile(part.c_str());
        return false;
    }
    return WriteCount(file) == 0 && ol::Unreplaceable(path.c_str()) == nullptr &&
           ol::StillNamed(file, part.c_str()) && ol::RenameOver(part.c_str(), path.c_str()) == 0;
}

bool DemoWriter::Finish(std::string& error) {
    const int file = fd;
    if (file < 0) {
        error = "no demo is being written";
        return false;
    }
    if (sealed.exchange(true)) {
        error = "the demo was sealed as the process ended";
        return false;
    }
    fd = -1;
    const bool ok = End(file, error);
    ol::CloseFile(file);
    return ok;
}

bool DemoWriter::End(int file, std::string& error) {
    const std::string count = std::to_string(frames);
    // Renamed or removed while still open and marked as being written, so
    // that no other writer can take the name in between.
    const bool named = ol::StillNamed(file, part.c_str());
    if (frames == 0) {
        if (named) ol::RemoveFile(part.c_str());
        error = failed ? Failure() + "; " + kNothingRecorded : kNothingRecorded;
        return false;
    }
    if (!named) {
        error = part + " was taken away during the run; the demo is lost";
        return false;
    }
    if (const int e = WriteCount(file)) {
        error = "cannot write " + part + ": " + std::strerror(e) +
                "; the recording is left unfinished there, " + path + " is left as it was";
        return false;
    }
    if (failed) {
        error = Failure() + "; its first " + count + " frames are kept in " + part + ", " + path +
                " is left as it was";
        return false;
    }
    return TakeName(part, path, "the demo", error);
}

void DemoWriter::Discard() {
    const int file = fd;
    if (file < 0 || sealed.exchange(true)) return;
    fd = -1;
    if (ol::StillNamed(file, part.c_str())) ol::RemoveFile(part.c_str());
    ol::CloseFile(file);
}
