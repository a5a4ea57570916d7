#include "ol/core/Png.h"

#include <png.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "ol/core/File.h"
#include "ol/core/Util.h"

namespace ol {
namespace {

// Larger sides only come from corrupt or hostile files; the game's images are
// at most a few hundred pixels.
constexpr png_uint_32 kMaxSide = 16384;
// Deflate cannot shrink data by more than about 1032:1, so a header promising
// far more pixels than the file could hold is corrupt; refusing it early
// avoids allocating for an image that can never be filled.
constexpr double kMaxDeflateRatio = 1100.0;
// What one image may cost, as a file and as RGBA8 pixels: eight times the
// largest game image (the 7 MB background), so only a hostile or mistaken
// file comes near it.
constexpr size_t kMaxImageBytes = size_t{64} << 20;

struct PngError {
    char message[200] = "";
};

struct MemorySource {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

// libpng must not return from its error handler: we jump back to the setjmp in
// the decoding frame, which holds no objects with destructors.
void OnError(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->size - source->pos) png_error(png, "truncated PNG");
    std::memcpy(out, source->data + source->pos, count);
    source->pos += count;
}

// The signature is checked before the rest is read, so a large foreign file
// costs eight bytes; a PNG is then read whole in one pass.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes, PngError& error) {
    InputFile file;
    std::string why;
    const size_t head = 8;
    bool ok = file.Open(path, kMaxImageBytes, "an image", why);
    if (ok && file.Size() == 0) {
        why = "empty file";
        ok = false;
    }
    if (ok) {
        bytes.resize(file.Size() < head ? file.Size() : head);
        ok = file.Read(bytes.data(), bytes.size(), why);
    }
    if (ok && (bytes.size() < head || png_sig_cmp(bytes.data(), 0, head) != 0)) {
        why = "not a PNG file";
        ok = false;
    }
    if (ok) {
        bytes.resize(file.Size());
        ok = file.Read(bytes.data() + head, bytes.size() - head, why);
    }
    if (!ok) {
        bytes.clear();
        std::snprintf(error.message, sizeof error.message, "%s", why.c_str());
    }
    return ok;
}

// Decodes to RGBA8 into out. Kept free of C++ locals with destructors, since
// libpng leaves it by longjmp on any error.
bool DecodeRgba(MemorySource& source, Image& out, PngError& error) {
    if (source.size == 0) {
        std::snprintf(error.message, sizeof error.message, "empty file");
        return false;
    }
    if (source.size < 8 || png_sig_cmp(source.data, 0, 8) != 0) {
        std::snprintf(error.message, sizeof error.message, "not a PNG file");
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    if (!png) {
        std::snprintf(error.message, sizeof error.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(error.message, sizeof error.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadFromMemory);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        png_error(png, "image size out of range");
    if (static_cast<double>(width) * height >
        kMaxDeflateRatio * static_cast<double>(source.size) + 65536.0)
        png_error(png, "image data too short for its size");
    const unsigned long long cost = static_cast<unsigned long long>(width) * height * 4;
    if (cost > kMaxImageBytes) {
        std::snprintf(error.message, sizeof error.message,
                      "%ux%u pixels would take %llu MB, over the %llu MB one image may take",
                      static_cast<unsigned>(width), static_cast<unsigned>(height),
                      (cost + (1ull << 20) - 1) >> 20,
                      static_cast<unsigned long long>(kMaxImageBytes >> 20));
        png_longjmp(png, 1);
    }

    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        png_error(png, "unsupported pixel format");

    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    // Row by row, so interlaced passes fill the same rows in place without a
    // separate table of row pointers.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, out.rgba.data() + static_cast<size_t>(y) * width * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool ReadRgba(const std::string& path, Image& out) {
    PngError error;
    std::vector<unsigned char> bytes;
    bool ok = ReadWholeFile(path, bytes, error);
    if (ok) {
        MemorySource source{bytes.data(), bytes.size(), 0};
        ok = DecodeRgba(source, out, error);
    }
    if (!ok) {
        out = Image();
        Log("cannot read '" + path + "': " + error.message, error.message);
    }
    return ok;
}

// libpng's own writer reports only "Write Error"; ours names the cause (no
// space left, read-only file system, ...) from errno while it is fresh.
void WriteToFile(png_structp png, png_bytep data, png_size_t count) {
    if (std::fwrite(data, 1, count, static_cast<std::FILE*>(png_get_io_ptr(png))) != count)
        png_error(png, std::strerror(errno));
}

void FlushFile(png_structp png) {
    if (std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))) != 0)
        png_error(png, std::strerror(errno));
}

// Encodes rows of channels bytes per pixel into file as colorType; a fourth
// byte on RGB rows is dropped. Same setjmp discipline as decoding.
bool Encode(std::FILE* file, int width, int height, int colorType, int channels,
            const unsigned char* pixels, PngError& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    if (!png) {
        std::snprintf(error.message, sizeof error.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(error.message, sizeof error.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, WriteToFile, FlushFile);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (colorType == PNG_COLOR_TYPE_RGB && channels == 4) png_set_filler(png, 0, PNG_FILLER_AFTER);
    size_t stride = static_cast<size_t>(width) * channels;
    for (int y = 0; y < height; ++y) png_write_row(png, pixels + static_cast<size_t>(y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A new file in path's place (see CreateNewFile), or null with the reason.
std::FILE* CreateForWriting(const std::string& path, PngError& error) {
    std::string why;
    const int fd = CreateNewFile(path, why);
    std::FILE* file = fd >= 0 ? StreamForWriting(fd) : nullptr;
    if (fd >= 0 && file == nullptr) {
        why = std::strerror(errno);
        CloseFile(fd);
        RemoveFile(path.c_str());
    }
    if (file == nullptr) std::snprintf(error.message, sizeof error.message, "%s", why.c_str());
    return file;
}

// Encodes into file, and for a file written aside (as part) puts it on disk
// and renames it over path while it is still open and marked as being
// written, so that no other writer takes the name in between.
bool EncodeAndName(std::FILE* file, const std::string& part, const std::string* path, int width,
                   int height, int colorType, int channels, const unsigned char* pixels,
                   PngError& error) {
    if (!Encode(file, width, height, colorType, channels, pixels, error)) return false;
    const auto failed = [&error](int e) {
        std::snprintf(error.message, sizeof error.message, "%s", std::strerror(e));
        return false;
    };
    if (path == nullptr) return true;
    if (std::fflush(file) != 0) return failed(errno);
    if (const int e = SyncToDisk(fileno(file))) return failed(e);
    if (!StillNamed(fileno(file), part.c_str())) {
        std::snprintf(error.message, sizeof error.message, "%s was taken away meanwhile",
                      part.c_str());
        return false;
    }
    if (const int e = RenameOver(part.c_str(), path->c_str())) return failed(e);
    return true;
}

bool Write(const std::string& path, int width, int height, int colorType, int channels,
           const std::vector<unsigned char>& pixels, std::string* why, bool aside = false) {
    const std::string target = aside ? path + ".part" : path;
    PngError error;
    bool ok = false;
    if (width <= 0 || height <= 0 || static_cast<png_uint_32>(width) > kMaxSide ||
        static_cast<png_uint_32>(height) > kMaxSide) {
        std::snprintf(error.message, sizeof error.message, "image size out of range");
    } else if (pixels.size() != static_cast<size_t>(width) * height * channels) {
        std::snprintf(error.message, sizeof error.message,
                      "pixel buffer does not match the image size");
    } else if (std::FILE* file = CreateForWriting(target, error)) {
        ok = EncodeAndName(file, target, aside ? &path : nullptr, width, height, colorType,
                           channels, pixels.data(), error);
        // A half-written file would only fail later, further from the cause.
        if (!ok && StillNamed(fileno(file), target.c_str())) RemoveFile(target.c_str());
        const bool closed = std::fclose(file) == 0;
        if (ok && !closed && !aside) {
            ok = false;
            std::snprintf(error.message, sizeof error.message, "%s", std::strerror(errno));
            RemoveFile(target.c_str());
        }
    }
    if (ok) return true;
    if (why != nullptr)
        *why = error.message;
    else
        Log("cannot write '" + path + "': " + error.message);
    return false;
}

}  // namespace

bool ReadPng(const std::string& path, Image& out) { return ReadRgba(path, out); }

// Colour images give their luminance (Rec. 601 weights); a grey image's level
// comes back unchanged, since equal channels weigh to themselves. Alpha is ignored.
bool ReadPngGrey(const std::string& path, int& width, int& height,
                 std::vector<unsigned char>& grey) {
    Image image;
    if (!ReadRgba(path, image)) {
        width = height = 0;
        grey.clear();
        return false;
    }
    width = image.width;
    height = image.height;
    size_t count = static_cast<size_t>(width) * height;
    grey.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = &image.rgba[i * 4];
        grey[i] = static_cast<unsigned char>((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8);
    }
    return true;
}

namespace {
// A fully opaque image is stored as RGB: a quarter smaller, and it reads back
// identically since a missing alpha reads as opaque.
int ColorTypeOf(const Image& image) {
    bool opaque = true;
    for (size_t i = 3; i < image.rgba.size() && opaque; i += 4) opaque = image.rgba[i] == 255;
    return opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
}
}  // namespace

bool WritePng(const std::string& path, const Image& image, std::string* why) {
    return Write(path, image.width, image.height, ColorTypeOf(image), 4, image.rgba, why);
}

bool ReplacePng(const std::string& path, const Image& image, std::string* why) {
    return Write(path, image.width, image.height, ColorTypeOf(image), 4, image.rgba, why, true);
}

bool WritePngGrey(const std::string& path, int width, int height,
                  const std::vector<unsigned char>& grey) {
    return Write(path, width, height, PNG_COLOR_TYPE_GRAY, 1, grey, nullptr);
}

}  // namespace ol
