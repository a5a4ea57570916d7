// FFmpeg's libraries, here and nowhere else: libavcodec's VP9 encoder
// (libvpx), libavformat's WebM muxer writing through our own descriptor,
// libswscale turning the read back RGBA into yuv420p.
#include "demo/video.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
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

constexpr const char* kEncoderName = "libvpx-vp9";
// Pictures waiting for the encoder: enough to ride out an uneven frame or
// two, few enough that the drawing never runs far ahead.
constexpr int kQueueSlots = 3;
constexpr int kIoBufferBytes = 1 << 16;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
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
    int fd = -1;
    int width = 0, height = 0;
    bool made = false;      // the .part file exists
    bool finished = false;  // and is now whole, under its name or kept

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
    bool closing = false, abandon = false;
    std::atomic<bool> failed{false};
    std::string fault;  // set once, before failed
    std::atomic<long> done{0};
    std::thread encoder;

    ~Impl();
    bool OpenCodec(int crf, std::string& error);
    bool OpenFile(std::string& error);
    void Fail(const std::string& what);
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
    if (fd >= 0) close(fd);
    if (made && !finished) unlink(part.c_str());
}

void VideoWriter::Impl::Fail(const std::string& what) {
    if (failed) return;
    fault = what;
    failed = true;
}

bool VideoWriter::Impl::OpenCodec(int crf, std::string& error) {
    const AVCodec* vp9 = avcodec_find_encoder_by_name(kEncoderName);
    if (vp9 == nullptr) {
        error = std::string("this system's FFmpeg has no VP9 encoder (") + kEncoderName + ")";
        return false;
    }
    codec = avcodec_alloc_context3(vp9);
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
    codec->thread_count = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    codec->color_range = AVCOL_RANGE_MPEG;
    codec->colorspace = AVCOL_SPC_SMPTE170M;  // swscale's default RGB to YUV matrix
    codec->color_primaries = AVCOL_PRI_BT709;
    codec->color_trc = AVCOL_TRC_IEC61966_2_1;
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "crf", crf, 0);
    // Encoding keeps up with the drawing: libvpx's real-time mode at one
    // step below its fastest speed (which makes a sixth larger files for
    // little time saved), rows of a frame on several threads.
    av_dict_set(&options, "deadline", "realtime", 0);
    av_dict_set(&options, "cpu-used", "7", 0);
    av_dict_set(&options, "row-mt", "1", 0);
    av_dict_set(&options, "lag-in-frames", "0", 0);
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(codec, vp9, &options);
    av_dict_free(&options);
    if (opened < 0) {
        error = std::string("the VP9 encoder does not start: ") + AvError(opened);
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
    const int written = avformat_write_header(format, nullptr);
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
        Fail("the VP9 encoder failed: " + AvError(status));
        return false;
    }
    while ((status = avcodec_receive_packet(codec, packet)) >= 0) {
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        status = av_interleaved_write_frame(format, packet);
        if (status < 0) {
            Fail("cannot write " + part + ": " + AvError(status));
            return false;
        }
    }
    if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) {
        Fail("the VP9 encoder failed: " + AvError(status));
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

VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

bool VideoWriter::Open(const std::string& path, int width, int height, int crf,
                       std::string& error) {
    impl = std::make_unique<Impl>();
    Impl& v = *impl;
    v.path = path;
    v.part = path + ".part";
    v.width = width;
    v.height = height;
    if (!CanReplace(path, "a video", error)) return false;
    // Each failure is said in the program's own one line.
    av_log_set_level(AV_LOG_QUIET);
    if (avformat_alloc_output_context2(&v.format, nullptr, "webm", nullptr) < 0 ||
        v.format == nullptr) {
        error = "this system's FFmpeg cannot write WebM";
        return false;
    }
    if (!v.OpenCodec(crf, error) || !v.OpenFile(error)) return false;
    for (Impl::Slot& s : v.slots) s.rows.resize(static_cast<size_t>(width) * height * 4);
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
    if (!impl || impl->fd < 0) {
        error = "no video is being written";
        return false;
    }
    Impl& v = *impl;
    {
        std::lock_guard<std::mutex> hold(v.lock);
        v.closing = true;
    }
    v.filled.notify_all();
    if (v.encoder.joinable()) v.encoder.join();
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
    const int closed = close(v.fd);
    v.fd = -1;
    if (!v.failed && closed != 0) v.Fail("cannot write " + v.part + ": " + std::strerror(errno));
    if (v.failed) {
        error = v.fault;
        return false;
    }
    v.finished = true;
    return TakeName(v.part, v.path, "the video", error);
}

long VideoWriter::FramesDone() const { return impl ? impl->done.load() : 0; }
