#pragma once
#include <string>
#include <vector>

namespace ol {

// An RGBA8 image in memory, rows from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // width * height * 4 bytes
    bool Empty() const { return width <= 0 || height <= 0; }
};

// Reads any PNG libpng understands, converted to RGBA8 (opaque where it has no
// alpha). False, with one line in the kit's log, for a missing, unreadable,
// truncated or corrupt file; never reads out of bounds.
bool ReadPng(const std::string& path, Image& out);
// Reads a PNG's grey level (or its luminance) as one byte per pixel.
bool ReadPngGrey(const std::string& path, int& width, int& height,
                 std::vector<unsigned char>& grey);
// Writes RGBA8 into a new file in path's place (see CreateNewFile); false on
// failure, never leaving a partial file. The reason
// (errno's text where a file call failed) goes to *why if given, else to the log.
bool WritePng(const std::string& path, const Image& image, std::string* why = nullptr);
// As WritePng, into path + ".part", put on disk and then renamed over path:
// path never holds a half-written image, nor an empty one after a power cut.
// A .part another writer is still writing makes it fail (kBeingWritten, see
// CreateNewFile) and is left alone.
bool ReplacePng(const std::string& path, const Image& image, std::string* why = nullptr);
// Writes one 8-bit grey channel.
bool WritePngGrey(const std::string& path, int width, int height,
                  const std::vector<unsigned char>& grey);

}  // namespace ol
