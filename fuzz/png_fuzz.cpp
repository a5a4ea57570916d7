// libFuzzer target for the PNG pair loader: colours from one file, alpha from
// the grey level of another, exactly as the game loads its sprites.
// Input: a 4-byte big-endian length n, n bytes of the colour file, and the
// rest as the alpha file. Built and run by scripts/fuzz_png.sh.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ol/core/ImageLoad.h"

namespace {

// The two files, in a folder of this process's own, removed at exit.
struct Files {
    std::string folder, colour, alpha;
    Files() {
        char pattern[] = "/tmp/qv_png_fuzzXXXXXX";
        if (mkdtemp(pattern) == nullptr) abort();
        folder = pattern;
        colour = folder + "/colour.png";
        alpha = folder + "/alpha.png";
    }
    ~Files() {
        unlink(colour.c_str());
        unlink(alpha.c_str());
        rmdir(folder.c_str());
    }
};

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) abort();
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t colourSize = 0;
    if (size >= 4) {
        colourSize = (size_t{data[0]} << 24) | (size_t{data[1]} << 16) | (size_t{data[2]} << 8) |
                     size_t{data[3]};
        data += 4;
        size -= 4;
    }
    if (colourSize > size) colourSize = size;
    static const Files files;
    WriteFile(files.colour, data, colourSize);
    WriteFile(files.alpha, data + colourSize, size - colourSize);

    ol::Image image;
    if (ol::LoadImagePair(files.colour, files.alpha, image)) {
        // A success must be a whole image: touch every byte it claims.
        const size_t bytes = static_cast<size_t>(image.width) * image.height * 4;
        if (image.Empty() || image.rgba.size() != bytes) abort();
        unsigned sum = 0;
        for (unsigned char b : image.rgba) sum += b;
        if (sum == 0xdeadbeef) std::puts("");
    } else if (!image.Empty() || !image.rgba.empty()) {
        abort();  // a failure leaves no pixels behind
    }
    return 0;
}
