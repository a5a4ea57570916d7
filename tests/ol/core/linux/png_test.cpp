/*
 * These tests write PNG files, read them back and compare pixels, then feed the reader and writer
 * input they must refuse. Good files come from the project's own writer or, for layouts it is not
 * asked to produce, straight from libpng. Bad ones are mostly made by editing the bytes of a good
 * file, with small helpers that find a chunk and renew its checksum so that a single defect is
 * left. The refusals go through one shared check of the result, the emptied outputs and the logged
 * line. Each test works in the fixture's own temporary directory.
 */
#include "ol/core/Png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening for output truncates, so a test can reuse one file name for case after case without old
// bytes trailing behind a shorter file.
void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The CRC-32 that PNG uses, one bit at a time: start from all ones, shift right, invert at the
// end. The text "123456789" gives 0xcbf43926.
uint32_t Crc32(const unsigned char* data, size_t size) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its integers with the highest byte first: 16385, or 0x4001, becomes 00 00 40 01. The
// four bytes must already exist, as nothing is resized here.
void PutBigEndian(Bytes& bytes, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<unsigned char>(v >> (24 - 8 * k));
}

uint32_t GetBigEndian(const Bytes& bytes, size_t at) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | bytes[at + k];
    return v;
}

// Offset of the first chunk of the given type (its length field), or 0.
size_t FindChunk(const Bytes& png, const char* type) {
    // Chunks start after the 8-byte signature, and each takes 12 bytes besides its data: length,
    // type and CRC. IHDR at 8 holds 13 bytes, so the next chunk is at 8 + 12 + 13 = 33.
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + GetBigEndian(png, at))
        if (std::equal(type, type + 4, png.begin() + at + 4)) return at;
    // Offset 0 lies in the signature, so it can never be a chunk's position and is free to mean
    // "not found".
    return 0;
}

// Recomputes a chunk's CRC after its data was edited, so only the edit itself is wrong.
void FixCrc(Bytes& png, size_t chunk) {
    // The CRC covers the type and the data but not the length field, hence the start at chunk + 4
    // and the size length + 4. The length is read from the file, so it must still be right when
    // this is called.
    uint32_t length = GetBigEndian(png, chunk);
    PutBigEndian(png, chunk + 8 + length, Crc32(&png[chunk + 4], length + 4));
}

// Any image with distinct, partly transparent pixels.
ol::Image Pattern(int w, int h, bool opaque) {
    ol::Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<size_t>(w) * h * 4);
    // The factor 37 alone would repeat every 256 bytes, or 64 pixels; the i / 7 term shifts the
    // sequence so that misplaced rows or pixels show up in a comparison.
    for (size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = static_cast<unsigned char>(i * 37 + i / 7);
    if (opaque)
        for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

class PngTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an unset
        // directory.
        ASSERT_TRUE(temp.Ok());
        dir = temp.Path();
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // A real PNG file as libpng writes it, for damaging in tests.
    Bytes ValidPngBytes() {
        const std::string path = Path("valid.png");
        EXPECT_TRUE(ol::WritePng(path, Pattern(9, 7, false)));
        return ReadBytes(path);
    }

    // Reads path expecting failure: false, an emptied image and one log line
    // naming the file (and giving reason, when one is given).
    void ExpectReadFails(const std::string& path, const std::string& why,
                         const std::string& reason = "") {
        // The outputs start out filled, so finding them empty afterwards proves that the reader
        // cleared them and did not merely leave them alone.
        ol::Image image = Pattern(2, 2, false);
        // gtest allows one stderr capture at a time, so each must be fetched before the next one
        // begins.
        testing::internal::CaptureStderr();
        bool ok = ol::ReadPng(path, image);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok) << why;
        EXPECT_TRUE(image.Empty()) << why;
        EXPECT_TRUE(image.rgba.empty()) << why;
        EXPECT_NE(log.find("'" + path + "'"), std::string::npos) << why << ": " << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << why << ": " << log;
        EXPECT_NE(log.find(reason), std::string::npos) << why << ": " << log;

        // The grey reader must refuse the same file and clear its three outputs too. Its log is
        // captured only to keep it out of the test output.
        int w = 5, h = 5;
        std::vector<unsigned char> grey(3);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ol::ReadPngGrey(path, w, h, grey)) << why;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        EXPECT_TRUE(grey.empty());
    }

    qvtest::TempDir temp{"qv_png_test"};
    fs::path dir;
};

TEST_F(PngTest, RgbaRoundTripKeepsEveryByte) {
    // Opaque images are stored without an alpha channel; both must read back exactly.
    for (bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "translucent");
        // A width of 31 makes an RGB row 93 bytes long, so code that padded rows to a multiple of
        // four would not get through the comparison.
        const ol::Image written = Pattern(31, 9, opaque);
        ASSERT_TRUE(ol::WritePng(Path("rgba.png"), written));
        ol::Image read;
        ASSERT_TRUE(ol::ReadPng(Path("rgba.png"), read));
        EXPECT_EQ(read.width, 31);
        EXPECT_EQ(read.height, 9);
        EXPECT_EQ(read.rgba, written.rgba);
    }
}

TEST_F(PngTest, GreyRoundTripAndReadAsColour) {
    std::vector<unsigned char> grey(13 * 6);
    // 53 is odd, so the 78 values are all different modulo 256 and a swapped pair of pixels cannot
    // pass.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<unsigned char>(i * 53);
    ASSERT_TRUE(ol::WritePngGrey(Path("grey.png"), 13, 6, grey));

    int w = 0, h = 0;
    std::vector<unsigned char> back;
    ASSERT_TRUE(ol::ReadPngGrey(Path("grey.png"), w, h, back));
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(back, grey);

    ol::Image colour;
    ASSERT_TRUE(ol::ReadPng(Path("grey.png"), colour));
    ASSERT_EQ(colour.rgba.size(), grey.size() * 4);
    for (size_t i = 0; i < grey.size(); ++i) {
        const unsigned char expected[4] = {grey[i], grey[i], grey[i], 255};
        ASSERT_TRUE(std::equal(expected, expected + 4, &colour.rgba[i * 4])) << "pixel " << i;
    }
}

TEST_F(PngTest, GreyOfAColourImageIsItsLuminance) {
    // Columns: black, white, mid grey, red, green, blue; alpha must not matter.
    ol::Image image;
    image.width = 6;
    image.height = 1;
    // White is fully transparent here and black nearly so, yet they must read as 255 and 0. A
    // reader that blended the colours with a background or scaled them by alpha would fail.
    image.rgba = {0,   0, 0, 10,  255, 255, 255, 0,   128, 128, 128, 200,
                  255, 0, 0, 255, 0,   255, 0,   255, 0,   0,   255, 255};
    ASSERT_TRUE(ol::WritePng(Path("colour.png"), image));
    int w = 0, h = 0;
    std::vector<unsigned char> grey;
    ASSERT_TRUE(ol::ReadPngGrey(Path("colour.png"), w, h, grey));
    ASSERT_EQ(grey.size(), 6u);
    EXPECT_EQ(grey[0], 0);
    EXPECT_EQ(grey[1], 255);
    EXPECT_EQ(grey[2], 128);
    // Perceived brightness: green over red over blue, all strictly between black and white.
    EXPECT_GT(grey[4], grey[3]);
    EXPECT_GT(grey[3], grey[5]);
    EXPECT_GT(grey[5], 0);
    EXPECT_LT(grey[4], 255);
}

// Files in the other layouts libpng can hold, written with libpng itself.
struct Layout {
    // One case: how libpng is to store the image, the packed bytes of a row, and the RGBA values
    // that must come back. Pixels below 8 bits are packed from the high bit down; 16-bit samples
    // have their high byte first.
    const char* name;
    int colorType, bitDepth;
    bool interlaced, palette, transparentIndex1;
    std::vector<unsigned char> row;  // one raw row of two pixels
    unsigned char expected[2][4];    // what the reader must make of them
};

bool WriteRawPng(const std::string& path, const Layout& layout) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where setjmp then returns non-zero.
    // Any failing call below therefore ends in this cleanup and a false result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, 2, 3, layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {{10, 20, 30}, {200, 150, 100}};
    // One alpha per palette entry: index 0 stays opaque, index 1 gets 60.
    png_byte alphas[2] = {255, 60};
    if (layout.palette) png_set_PLTE(png, info, palette, 2);
    if (layout.transparentIndex1) png_set_tRNS(png, info, alphas, 2, nullptr);
    png_write_info(png, info);
    // Adam7 takes seven passes, anything else one. Every pass is handed all the full rows, and
    // libpng picks out the pixels that belong to it.
    int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < 3; ++y) png_write_row(png, layout.row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a failure here means that the file is
    // incomplete.
    return std::fclose(file) == 0;
}

TEST_F(PngTest, EveryLayoutReadsAsRgba8) {
    // Examples of the packed rows: 0x40 is 01000000, at one bit a pixel 0 then 1, so black then
    // white. 0x10 is 00010000, at two bits a pixel palette index 0 then 1. The 16-bit sample
    // 0x1234 must come back as 0x12.
    const Layout layouts[] = {
        {"grey 1-bit",
         PNG_COLOR_TYPE_GRAY,
         1,
         false,
         false,
         false,
         {0x40},
         {{0, 0, 0, 255}, {255, 255, 255, 255}}},
        {"grey 16-bit",
         PNG_COLOR_TYPE_GRAY,
         16,
         false,
         false,
         false,
         {0x12, 0x34, 0xff, 0xff},
         {{0x12, 0x12, 0x12, 255}, {255, 255, 255, 255}}},
        {"grey+alpha",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         false,
         false,
         false,
         {90, 30, 200, 255},
         {{90, 90, 90, 30}, {200, 200, 200, 255}}},
        {"rgb 16-bit",
         PNG_COLOR_TYPE_RGB,
         16,
         false,
         false,
         false,
         {1, 0, 2, 0, 3, 0, 0xfe, 0, 0xfd, 0, 0xfc, 0},
         {{1, 2, 3, 255}, {0xfe, 0xfd, 0xfc, 255}}},
        {"rgba 16-bit",
         PNG_COLOR_TYPE_RGB_ALPHA,
         16,
         false,
         false,
         false,
         {9, 0, 8, 0, 7, 0, 6, 0, 5, 0, 4, 0, 3, 0, 2, 0},
         {{9, 8, 7, 6}, {5, 4, 3, 2}}},
        {"palette with tRNS",
         PNG_COLOR_TYPE_PALETTE,
         8,
         false,
         true,
         true,
         {0, 1},
         {{10, 20, 30, 255}, {200, 150, 100, 60}}},
        {"palette 2-bit",
         PNG_COLOR_TYPE_PALETTE,
         2,
         false,
         true,
         false,
         {0x10},
         {{10, 20, 30, 255}, {200, 150, 100, 255}}},
        {"interlaced rgb",
         PNG_COLOR_TYPE_RGB,
         8,
         true,
         false,
         false,
         {1, 2, 3, 4, 5, 6},
         {{1, 2, 3, 255}, {4, 5, 6, 255}}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        ASSERT_TRUE(WriteRawPng(Path("layout.png"), layout));
        ol::Image image;
        ASSERT_TRUE(ol::ReadPng(Path("layout.png"), image));
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 3);
        // The writer stored the same row three times, so the expected pixel depends on x alone;
        // for the interlaced case this also shows that the passes were put together in the right
        // places.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(image.rgba[(y * 2 + x) * 4 + k], layout.expected[x][k])
                        << "x " << x << " y " << y;
    }
}

TEST_F(PngTest, MissingEmptyAndForeignFilesAreRefused) {
    ExpectReadFails(Path("no-such-file.png"), "missing file");
    ExpectReadFails(dir.string(), "a directory");
    WriteBytes(Path("empty.png"), {});
    ExpectReadFails(Path("empty.png"), "zero-byte file");
    WriteBytes(Path("text.png"),
               Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
    ExpectReadFails(Path("text.png"), "not a PNG");
    // The signature alone, and a signature followed by junk.
    Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    WriteBytes(Path("sig.png"), signature);
    ExpectReadFails(Path("sig.png"), "signature only");
    // Read as a chunk header, the junk announces a length of 0xabababab, which is more than the
    // 2^31 - 1 that PNG permits.
    signature.insert(signature.end(), 100, 0xab);
    WriteBytes(Path("junk.png"), signature);
    ExpectReadFails(Path("junk.png"), "signature and junk");
}

// A valid PNG of width x height RGB pixels, all black: tiny as a file, since
// rows of zeros compress about a thousandfold.
void WriteBlackPng(const std::string& path, png_uint_32 width, png_uint_32 height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row of zeros, 12600 bytes at a width of 4200, is written again for every line, so the
    // image never exists in memory as a whole.
    const Bytes row(static_cast<size_t>(width) * 3, 0);
    for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Nothing but a regular file is read, and nothing is read whole that would
// cost more than the image limit: a pipe would block for ever, a device or a
// sparse file of gigabytes would fill memory.
TEST_F(PngTest, NonFilesAndHugeFilesAreRefusedBeforeTheyAreRead) {
    // Nobody opens this pipe for writing, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo(Path("pipe.png").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", Path("zero.png"));
    fs::create_directory(Path("folder.png"));
    {
        std::ofstream sparse(Path("sparse.png"), std::ios::binary);
        // The true signature makes sure that the file is not turned away merely for being no PNG.
        // The inner scope closes the stream before the file is resized.
        sparse.write("\x89PNG\r\n\x1a\n", 8);
    }
    // 3 << 30 bytes are the 3072 MB named in the expected message. Growing the file this way
    // writes no data.
    fs::resize_file(Path("sparse.png"), 3ull << 30);
    // A real PNG whose pixels alone would take 4200 x 4200 x 4 bytes.
    WriteBlackPng(Path("vast.png"), 4200, 4200);
    // The file itself is under 1 MB, so a limit on file size cannot be what refuses it. Its pixels
    // need 70,560,000 bytes against 67,108,864 in 64 MB, and the message rounds 67.3 up to 68.
    ASSERT_LT(fs::file_size(Path("vast.png")), 1u << 20);

    ExpectReadFails(Path("pipe.png"), "a named pipe", "a named pipe, not a regular file");
    ExpectReadFails(Path("zero.png"), "a link to /dev/zero", "a device, not a regular file");
    ExpectReadFails(Path("folder.png"), "a folder", "a folder, not a file");
    ExpectReadFails(Path("sparse.png"), "3 GB sparse file",
                    "3072 MB, over the 64 MB an image may take");
    ExpectReadFails(Path("vast.png"), "4200 x 4200",
                    "4200x4200 pixels would take 68 MB, over the 64 MB one image may take");
}

TEST_F(PngTest, EveryTruncationIsRefused) {
    const Bytes valid = ValidPngBytes();
    // The signature, IHDR, IEND and the framing of one IDAT take 57 bytes by themselves; the floor
    // keeps the loop from passing on a file with next to nothing in it.
    ASSERT_GT(valid.size(), 60u);
    // Stops one byte short of the full length. Even a file that lacks only the end of its last
    // chunk, with all pixels present, must be refused.
    for (size_t length = 0; length < valid.size(); ++length) {
        WriteBytes(Path("cut.png"), Bytes(valid.begin(), valid.begin() + length));
        ExpectReadFails(Path("cut.png"), "cut at " + std::to_string(length));
    }
}

TEST_F(PngTest, CorruptChunksAreRefused) {
    const Bytes valid = ValidPngBytes();
    const size_t ihdr = FindChunk(valid, "IHDR"), idat = FindChunk(valid, "IDAT");
    ASSERT_NE(ihdr, 0u);
    ASSERT_NE(idat, 0u);
    struct Damage {
        const char* name;
        // A plain function pointer is enough, as the lambdas capture nothing. They get the chunk
        // offsets as arguments.
        void (*apply)(Bytes&, size_t ihdr, size_t idat);
    };
    // A chunk's data begins 8 bytes after its offset. In IHDR the width is at 0, the height at 4
    // and the bit depth at 8. Where the CRC is to be good, FixCrc has to come last, since it
    // hashes the bytes as they then stand.
    const Damage damages[] = {
        {"IHDR data with a stale CRC",
         [](Bytes& b, size_t ihdr, size_t) { b[ihdr + 8 + 3] ^= 0x01; }},
        {"IDAT data with a stale CRC",
         [](Bytes& b, size_t, size_t idat) { b[idat + 8 + 10] ^= 0x55; }},
        {"IDAT CRC itself",
         [](Bytes& b, size_t, size_t idat) { b[idat + 8 + GetBigEndian(b, idat)] ^= 0xff; }},
        {"IDAT compressed stream broken under a good CRC",
         [](Bytes& b, size_t, size_t idat) {
             // The first two bytes are the zlib header and stay intact, so the damage is met in
             // the deflate data. 0xff there announces a block type that deflate reserves, and only
             // decompression can notice it.
             for (size_t k = 2; k < 12; ++k) b[idat + 8 + k] = 0xff;
             FixCrc(b, idat);
         }},
        {"bit depth 7 under a good CRC",
         [](Bytes& b, size_t ihdr, size_t) {
             // PNG knows the depths 1, 2, 4, 8 and 16 only.
             b[ihdr + 8 + 8] = 7;
             FixCrc(b, ihdr);
         }},
        {"width zero under a good CRC",
         [](Bytes& b, size_t ihdr, size_t) {
             PutBigEndian(b, ihdr + 8, 0);
             FixCrc(b, ihdr);
         }},
        {"16385 wide under a good CRC",
         [](Bytes& b, size_t ihdr, size_t) {
             PutBigEndian(b, ihdr + 8, 16385);
             FixCrc(b, ihdr);
         }},
        // Within the side limit, but far more pixels than the file can hold.
        {"16384 x 16384 in a tiny file",
         [](Bytes& b, size_t ihdr, size_t) {
             // As RGBA this would take 16384 x 16384 x 4 bytes, a full gigabyte, for a file whose
             // real image is 9 x 7.
             PutBigEndian(b, ihdr + 8, 16384);
             PutBigEndian(b, ihdr + 12, 16384);
             FixCrc(b, ihdr);
         }},
        {"more rows than the data holds",
         [](Bytes& b, size_t ihdr, size_t) {
             // 9 x 30 is a modest size that no limit rejects, but the data ends after 7 rows, so
             // the shortage appears only while rows are being decoded.
             PutBigEndian(b, ihdr + 12, 30);
             FixCrc(b, ihdr);
         }},
    };
    for (const Damage& damage : damages) {
        // Each case damages a fresh copy, so defects do not add up and the offsets found in the
        // valid file still hold.
        Bytes bytes = valid;
        damage.apply(bytes, ihdr, idat);
        WriteBytes(Path("bad.png"), bytes);
        ExpectReadFails(Path("bad.png"), damage.name);
    }
}

TEST_F(PngTest, BadWritesFailWithoutLeavingAFile) {
    ol::Image mismatched = Pattern(4, 4, false);
    // Leaves 63 bytes where 4 x 4 pixels need 64.
    mismatched.rgba.pop_back();
    // 12 bytes serve two cases: 5 x 3 needs 15, so the size is wrong, while -4 x -3 multiplies to
    // exactly 12, so only a check of the signs can refuse it.
    const std::vector<unsigned char> grey(12, 7);
    struct Case {
        const char* name;
        std::string path;
        // All cases share one signature so that they fit in one table; each lambda uses just the
        // arguments it needs.
        bool (*write)(const std::string&, const ol::Image&, const std::vector<unsigned char>&);
    };
    const Case cases[] = {
        {"directory missing", Path("missing/dir/out.png"),
         [](const std::string& p, const ol::Image&, const std::vector<unsigned char>&) {
             return ol::WritePng(p, Pattern(2, 2, false));
         }},
        {"colour buffer too short", Path("short.png"),
         [](const std::string& p, const ol::Image& m, const std::vector<unsigned char>&) {
             return ol::WritePng(p, m);
         }},
        {"empty image", Path("empty.png"),
         [](const std::string& p, const ol::Image&, const std::vector<unsigned char>&) {
             return ol::WritePng(p, ol::Image());
         }},
        {"grey buffer of another size", Path("grey.png"),
         [](const std::string& p, const ol::Image&, const std::vector<unsigned char>& g) {
             return ol::WritePngGrey(p, 5, 3, g);
         }},
        {"grey with negative height", Path("negative.png"),
         [](const std::string& p, const ol::Image&, const std::vector<unsigned char>& g) {
             return ol::WritePngGrey(p, -4, -3, g);
         }},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        bool ok = c.write(c.path, mismatched, grey);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok) << c.name;
        // Holds for the refused buffers and for the path that could not be opened alike: a failed
        // write must not leave a partial file that a later read would find.
        EXPECT_FALSE(fs::exists(c.path)) << c.name;
        EXPECT_NE(log.find("'" + c.path + "'"), std::string::npos) << c.name << ": " << log;
    }
}

}  // namespace
