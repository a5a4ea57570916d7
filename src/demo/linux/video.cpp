// FFmpeg's libraries, here and nowhere else: libavcodec's VP9 (libvpx) and
// H.264 (libx264) encoders, libavformat's WebM and MP4 muxers writing through
// our own descriptor, libswscale turning the read back RGBA into yuv420p.
#include "demo/video.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "demo/demofile.h"
#include "ol/core/File.h"

namespace {

// What a video's name asks for.
struct Kind {
    const char* suffix;
    const char* muxer;
    const char* container;
    const char* encoder;
    const char* codec;
};
constexpr Kind kKinds[] = {
    {".webm", "webm", "WebM", "libvpx-vp9", "VP9"},
    {".mp4", "mp4", "MP4", "libx264", "H.264"},
};

const Kind* KindOf(const std::string& path) {
    for (const Kind& k : kKinds) {
        const size_t n = std::strlen(k.suffix);
        if (path.size() < n) continue;
        bool same = true;
        for (size_t i = 0; i < n && same; ++i)
            same =
                std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) == k.suffix[i];
        if (same) return &k;
    }
    return nullptr;
}

// H.264's constant quality runs from 0 to 51, VP9's from 0 to 63. Our
// default is libx264's own (23), the ends are the ends, and between them the
// scale is straight: a number means about as fine a picture in both.
constexpr int kH264DefaultCrf = 23;
constexpr int kH264MaxCrf = 51;

long H264Crf(int crf) {
    if (crf <= kDefaultCrf) return std::lround(crf * double{kH264DefaultCrf} / kDefaultCrf);
    return kH264DefaultCrf +
           std::lround((crf - kDefaultCrf) * double{kH264MaxCrf - kH264DefaultCrf} /
                       (kMaxCrf - kDefaultCrf));
}

constexpr const char* kStopped = "stopped before the end; no video written";
// Pictures waiting for the encoder: enough to ride out an uneven frame or
// two, few enough that the drawing never runs far ahead.
constexpr int kQueueSlots = 3;
constexpr int kIoBufferBytes = 1 << 16;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// libvpx says a failed allocation, or threads it could not start, only in
// its log lines; the code it returns is "Invalid data". The lines themselves
// are never shown: each failure is said in the program's own one line.
enum Shortage { kNoShortage, kMemoryShort, kThreadsShort };
std::atomic<int> shortage{kNoShortage};

void NoteLibraryLine(void*, int level, const char* format, va_list args) {
    if (level > AV_LOG_ERROR) return;
    char line[256];
    std::vsnprintf(line, sizeof line, format, args);
    if (std::strstr(line, "Memory allocation") != nullptr ||
        std::strstr(line, "allocate") != nullptr || std::strstr(line, "malloc") != nullptr ||
        std::strstr(line, std::strerror(ENOMEM)) != nullptr)
        shortage = kMemoryShort;
    else if (std::strstr(line, "thread creation failed") != nullptr && shortage == kNoShortage)
        shortage = kThreadsShort;
}

// What an encoder's failure code means, with what its log lines said.
std::string EncoderFault(const char* codec, int status, const char* doing) {
    const int seen = shortage.exchange(kNoShortage);
    if (status == AVERROR(ENOMEM) || seen == kMemoryShort) return "out of memory";
    if (seen == kThreadsShort)
        return std::string("the ") + codec + " encoder " + doing +
               ": it could not start its threads (out of memory or processes)";
    return std::string("the ") + codec + " encoder " + doing + ": " + AvError(status);
}

// The muxer's output: our descriptor, so that the .part file is made by our
// rules and a full disk shows as an error of the write.
int WriteOut(void* opaque, uint8_t* data, int size) {
    const int fd = *static_cast<int*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return AVERROR(n < 0 ? errno : EIO);
        done += static_cast<int>(n);
    }
    return size;
}

int64_t SeekOut(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st = {};
        return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
    }
    const off_t at = lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

}  // namespace

struct VideoWriter::Impl {
    struct Slot {
        std::vector<unsigned char> rows;
        int count = 0;
    };

    std::string path, part;
    bool webm = true;            // else MP4
    const char* codecName = "";  // "VP9", "H.264"
    const char* encoderName = "";
    int fd = -1;
    int width = 0, height = 0;
    int threads = 0;        // the encoder's most, 0 for one per core
    bool made = false;      // the .part file exists
    bool finished = false;  // and is now whole, under its name or kept
    bool ended = false;     // Finish has run

    AVCodecContext* codec = nullptr;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVStream* stream = nullptr;
    SwsContext* convert = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int64_t nextPts = 0;

    // The queue between the drawing thread and the encoder's.
    std::mutex lock;
    std::condition_variable filled, emptied;
    Slot slots[kQueueSlots];
    int head = 0, queued = 0;
    bool closing = false;
    std::atomic<bool> abandon{false};
    std::function<bool()> stopped;
    std::atomic<bool> failed{false};
    std::string fault;  // set once, before failed
    std::atomic<long> done{0};
    std::thread encoder;

    ~Impl();
    bool OpenCodec(int crf, std::string& error);
    bool OpenFile(std::string& error);
    void Fail(const std::string& what);
    bool Halted();
    std::string EncoderFailed(int status) const;
    bool Send(const AVFrame* f);
    bool Encode(const Slot& s);
    void Run();
};

VideoWriter::Impl::~Impl() {
    {
        std::lock_guard<std::mutex> hold(lock);
        abandon = true;
    }
    filled.notify_all();
    if (encoder.joinable()) encoder.join();
    sws_freeContext(convert);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_free_context(format);
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
    // Removed only while still ours: a .part another writer made since is theirs.
    if (fd >= 0 && made && !finished && ol::StillNamed(fd, part.c_str())) unlink(part.c_str());
    if (fd >= 0) close(fd);
}

void VideoWriter::Impl::Fail(const std::string& what) {
    if (failed) return;
    fault = what;
    failed = true;
}

// Asked before each video frame, so that a stop waits for one frame's
// encoding at most, however many frames a picture stands for.
bool VideoWriter::Impl::Halted() {
    if (abandon || (stopped && stopped())) {
        Fail(kStopped);
        return true;
    }
    return false;
}

std::string VideoWriter::Impl::EncoderFailed(int status) const {
    return EncoderFault(codecName, status, "failed");
}

bool VideoWriter::Impl::OpenCodec(int crf, std::string& error) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    if (encoder == nullptr) {
        error = std::string("this system's FFmpeg has no ") + codecName + " encoder (" +
                encoderName + ")";
        return false;
    }
    codec = avcodec_alloc_context3(encoder);
    if (codec == nullptr) {
        error = "out of memory";
        return false;
    }
    codec->width = width;
    codec->height = height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = AVRational{1, kVideoRate};
    codec->framerate = AVRational{kVideoRate, 1};
    // A key frame every four seconds: a browser seeks quickly, the file stays small.
    codec->gop_size = 4 * kVideoRate;
    codec->bit_rate = 0;  // with crf: constant quality
    const int cores = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    codec->thread_count = threads > 0 ? std::min(threads, cores) : cores;
    codec->color_range = AVCOL_RANGE_MPEG;
    codec->colorspace = AVCOL_SPC_SMPTE170M;  // swscale's default RGB to YUV matrix
    codec->color_primaries = AVCOL_PRI_BT709;
    codec->color_trc = AVCOL_TRC_IEC61966_2_1;
    AVDictionary* options = nullptr;
    if (webm) {
        av_dict_set_int(&options, "crf", crf, 0);
        // Encoding keeps up with the drawing: libvpx's real-time mode at one
        // step below its fastest speed (which makes a sixth larger files for
        // little time saved), rows of a frame on several threads.
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "7", 0);
        av_dict_set(&options, "row-mt", "1", 0);
        av_dict_set(&options, "lag-in-frames", "0", 0);
    } else {
        av_dict_set_int(&options, "crf", H264Crf(crf), 0);
        // As fast as VP9's real-time mode, in files of about its size.
        av_dict_set(&options, "preset", "veryfast", 0);
    }
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    shortage = kNoShortage;
    const int opened = avcodec_open2(codec, encoder, &options);
    av_dict_free(&options);
    if (opened < 0) {
        error = EncoderFault(codecName, opened, "does not start");
        return false;
    }
    convert = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                             SWS_BICUBIC | SWS_FULL_CHR_H_INP | SWS_ACCURATE_RND, nullptr, nullptr,
                             nullptr);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (convert == nullptr || frame == nullptr || packet == nullptr) {
        error = "out of memory";
        return false;
    }
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    frame->color_range = codec->color_range;
    frame->colorspace = codec->colorspace;
    if (av_frame_get_buffer(frame, 0) < 0) {
        error = "out of memory";
        return false;
    }
    return true;
}

bool VideoWriter::Impl::OpenFile(std::string& error) {
    std::string why;
    fd = ol::CreateNewFile(part, why);
    if (fd < 0) {
        error = "cannot write " + part + ": " + why;
        return false;
    }
    made = true;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    io = buffer != nullptr
             ? avio_alloc_context(buffer, kIoBufferBytes, 1, &fd, nullptr, WriteOut, SeekOut)
             : nullptr;
    if (io == nullptr) {
        av_free(buffer);
        error = "out of memory";
        return false;
    }
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    stream = avformat_new_stream(format, nullptr);
    if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
        error = "out of memory";
        return false;
    }
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;
    AVDictionary* options = nullptr;
    if (!webm) {
        // The index first, so that a player starts before the whole file is
        // fetched; the muxer reads the file back by its name to move it.
        format->url = av_strdup(part.c_str());
        av_dict_set(&options, "movflags", "+faststart", 0);
    }
    const int written = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (written < 0) {
        error = "cannot write " + part + ": " + AvError(written);
        return false;
    }
    return true;
}

// Sends one frame (null: the end) and writes the packets it gives.
bool VideoWriter::Impl::Send(const AVFrame* f) {
    int status = avcodec_send_frame(codec, f);
    if (status < 0) {
        Fail(EncoderFailed(status));
        return false;
    }
    // At the end, each packet may be a frame the encoder held back.
    while ((f != nullptr || !Halted()) && (status = avcodec_receive_packet(codec, packet)) >= 0) {
        // MP4 times a frame by its duration; the last one's is known only so.
        if (!webm && packet->duration == 0) packet->duration = 1;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        status = av_interleaved_write_frame(format, packet);
        if (status < 0) {
            Fail("cannot write " + part + ": " + AvError(status));
            return false;
        }
    }
    if (failed) return false;
    if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) {
        Fail(EncoderFailed(status));
        return false;
    }
    return true;
}

bool VideoWriter::Impl::Encode(const Slot& s) {
    if (av_frame_make_writable(frame) < 0) {
        Fail("out of memory");
        return false;
    }
    // From the top row down: the last row first, stepping back.
    const int stride = width * 4;
    const uint8_t* source[1] = {s.rows.data() + static_cast<size_t>(height - 1) * stride};
    const int strides[1] = {-stride};
    sws_scale(convert, source, strides, 0, height, frame->data, frame->linesize);
    for (int i = 0; i < s.count; ++i) {
        if (Halted()) return false;
        frame->pts = nextPts++;
        if (!Send(frame)) return false;
        ++done;
    }
    return true;
}

void VideoWriter::Impl::Run() {
    for (;;) {
        const Slot* s = nullptr;
        {
            std::unique_lock<std::mutex> hold(lock);
            filled.wait(hold, [&] { return queued > 0 || closing || abandon; });
            if (abandon || queued == 0) return;
            s = &slots[head];
        }
        const bool ok = !failed && Encode(*s);
        {
            std::lock_guard<std::mutex> hold(lock);
            head = (head + 1) % kQueueSlots;
            --queued;
        }
        emptied.notify_all();
        if (!ok) return;
    }
}

bool KnownVideoName(const std::string& path, std::string& error) {
    if (KindOf(path) != nullptr) return true;
    error = "a video's name ends in .webm (VP9 in WebM) or .mp4 (H.264 in MP4)";
    return false;
}

VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

bool VideoWriter::Open(const std::string& path, int width, int height, int crf, std::string& error,
                       std::function<bool()> stopped, int threads) {
    impl = std::make_unique<Impl>();
    Impl& v = *impl;
    v.path = path;
    v.part = path + ".part";
    v.width = width;
    v.height = height;
    v.stopped = std::move(stopped);
    v.threads = threads;
    const Kind* kind = KindOf(path);
    if (kind == nullptr) return KnownVideoName(path, error);
    if (!CanReplace(path, "a video", error)) return false;
    v.webm = kind == &kKinds[0];
    v.codecName = kind->codec;
    v.encoderName = kind->encoder;
    // Each failure is said in the program's own one line.
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(NoteLibraryLine);
    if (avformat_alloc_output_context2(&v.format, nullptr, kind->muxer, nullptr) < 0 ||
        v.format == nullptr) {
        error = std::string("this system's FFmpeg cannot write ") + kind->container;
        return false;
    }
    // The queue's room first, before there is a file to leave behind.
    try {
        for (Impl::Slot& s : v.slots) s.rows.resize(static_cast<size_t>(width) * height * 4);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    if (!v.OpenCodec(crf, error) || !v.OpenFile(error)) return false;
    v.encoder = std::thread([&v] { v.Run(); });
    return true;
}

bool VideoWriter::Add(const unsigned char* rows, int count) {
    if (!impl || count <= 0) return impl && !impl->failed;
    Impl& v = *impl;
    std::unique_lock<std::mutex> hold(v.lock);
    v.emptied.wait(hold, [&] { return v.queued < kQueueSlots || v.failed; });
    if (v.failed) return false;
    Impl::Slot& s = v.slots[(v.head + v.queued) % kQueueSlots];
    hold.unlock();
    // Only this thread fills slots, and the encoder never takes one not yet queued.
    std::memcpy(s.rows.data(), rows, s.rows.size());
    s.count = count;
    hold.lock();
    ++v.queued;
    hold.unlock();
    v.filled.notify_one();
    return true;
}

bool VideoWriter::Finish(std::string& error) {
    if (!impl || impl->fd < 0 || impl->ended) {
        error = "no video is being written";
        return false;
    }
    Impl& v = *impl;
    v.ended = true;
    {
        std::lock_guard<std::mutex> hold(v.lock);
        v.closing = true;
    }
    v.filled.notify_all();
    if (v.encoder.joinable()) v.encoder.join();
    // Renamed while still open and marked as being written, so that no other
    // writer can take the name in between; a .part removed or replaced
    // meanwhile is left as it is (and MP4's end, which reads the file back by
    // its name, is not written into another's).
    const auto stillNamed = [&v] {
        if (!v.failed && !ol::StillNamed(v.fd, v.part.c_str()))
            v.Fail(v.part + " was taken away during the render; no video was kept");
    };
    stillNamed();
    if (!v.failed && v.Send(nullptr)) {
        const int ended = av_write_trailer(v.format);
        if (ended < 0) v.Fail("cannot write " + v.part + ": " + AvError(ended));
    }
    if (!v.failed) {
        avio_flush(v.io);
        if (v.io->error < 0) v.Fail("cannot write " + v.part + ": " + AvError(v.io->error));
    }
    if (!v.failed && fsync(v.fd) != 0 && errno != EINVAL)
        v.Fail("cannot write " + v.part + ": " + std::strerror(errno));
    stillNamed();
    if (v.failed) {
        error = v.fault;
        return false;
    }
    v.finished = true;
    const bool named = TakeName(v.part, v.path, "the video", error);
    // Whole on disk already (fsync): closing can lose nothing more.
    close(v.fd);
    v.fd = -1;
    return named;
}

long VideoWriter::FramesDone() const { return impl ? impl->done.load() : 0; }
