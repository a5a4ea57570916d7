/*
 * These tests decode the images in the build's data directory and check what drawing them relies
 * on: size, shape, greyness, softness, darkness and seamless edges. A sprite's colour and its
 * alpha are separate files, so the sprite tests load both and compare them pixel by pixel. The
 * last two tests run the asset generator as a command, once to compare its output byte for byte
 * with that directory and twice to see it fail.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ol/core/Png.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(QV_BUILD_DIR) + "/data/";

// Every image the game loads with a separate alpha file; all of them are drawn
// turned about their centre (sprites spin, icons and the cursor rotate).
struct Pair {
    // Path below the data directory without its ending: the colour is name + ".png", the alpha
    // name + "_a.png".
    const char* name;
    int size;
    bool tinted;  // drawn through a tint, so its colour must be grey-scale
};
const Pair kPairs[] = {
    {"projectiles/1", 256, true}, {"projectiles/2", 256, true}, {"projectiles/3", 256, true},
    {"weapons/1", 64, false},     {"weapons/2", 64, false},     {"weapons/3", 64, false},
    {"weapons/4", 64, false},     {"weapons/5", 64, false},     {"bonuses/1", 64, false},
    {"bombs/1", 64, false},       {"cursor", 32, false},
};

// One byte per pixel, row after row. At() does no bounds check, so callers keep x and y within w
// and h.
struct Alpha {
    int w = 0, h = 0;
    std::vector<unsigned char> a;
    int At(int x, int y) const { return a[static_cast<size_t>(y) * w + x]; }
};

// Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one. A failed read is recorded, and the caller carries on with what it
// gets.
Alpha LoadAlpha(const std::string& name) {
    Alpha alpha;
    EXPECT_TRUE(ol::ReadPngGrey(kData + name + "_a.png", alpha.w, alpha.h, alpha.a)) << name;
    return alpha;
}

TEST(Assets, EveryPairHasItsSizeAndAShape) {
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.name);
        ol::Image colour;
        ASSERT_TRUE(ol::ReadPng(kData + pair.name + ".png", colour));
        Alpha alpha = LoadAlpha(pair.name);
        EXPECT_EQ(colour.width, pair.size);
        EXPECT_EQ(colour.height, pair.size);
        EXPECT_EQ(alpha.w, colour.width);
        EXPECT_EQ(alpha.h, colour.height);
        EXPECT_GE(*std::max_element(alpha.a.begin(), alpha.a.end()), 200) << "nothing solid drawn";
    }
}

TEST(Assets, TurnedImagesStayInsideTheirCircleAndTintedOnesAreGrey) {
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(pair.name);
        ol::Image colour;
        ASSERT_TRUE(ol::ReadPng(kData + pair.name + ".png", colour));
        Alpha alpha = LoadAlpha(pair.name);
        // The loop indexes the colour with coordinates taken from the alpha, so the two separate
        // files must agree on their pixel count first.
        ASSERT_EQ(alpha.a.size() * 4, colour.rgba.size());
        // Distances are taken from pixel centres, hence the 0.5 added to x and y. For a 64-pixel
        // icon the centre is 32: pixel (0, 0) lies 44.5 away and must be clear, while (0, 32) lies
        // 31.5 away and may be drawn.
        const float centre = pair.size * 0.5f;
        int outside = 0, coloured = 0;
        for (int y = 0; y < alpha.h; ++y)
            for (int x = 0; x < alpha.w; ++x) {
                // Anything in the corners would sweep a visible square as the image turns.
                if (std::hypot(x + 0.5f - centre, y + 0.5f - centre) > centre && alpha.At(x, y) > 2)
                    ++outside;
                const unsigned char* p = &colour.rgba[(static_cast<size_t>(y) * alpha.w + x) * 4];
                if (pair.tinted && alpha.At(x, y) > 0 && (p[0] != p[1] || p[1] != p[2])) ++coloured;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(coloured, 0);
    }
}

TEST(Assets, GlowSpriteIsASoftRoundBlob) {
    Alpha glow = LoadAlpha("projectiles/1");
    ASSERT_EQ(glow.w, 256);
    ASSERT_EQ(glow.h, 256);
    int peak = *std::max_element(glow.a.begin(), glow.a.end());
    EXPECT_GE(peak, 250);
    for (int k = 0; k < 256; ++k)
        for (int border : {glow.At(k, 0), glow.At(k, 255), glow.At(0, k), glow.At(255, k)})
            ASSERT_LE(border, 1);
    // From the centre outwards in eight directions the light only falls.
    const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    for (const auto& d : dirs) {
        // An even side has no middle pixel, so each ray starts on the one of 127 and 128 that lies
        // on its own side. With s up to 126 it ends at 254 or 1, and the outermost pixels are left
        // to the border loop above.
        int x0 = d[0] < 0 ? 127 : 128, y0 = d[1] < 0 ? 127 : 128;
        EXPECT_GE(glow.At(x0, y0), peak - 2) << "the brightest point is the centre";
        for (int s = 1; s < 127; ++s)
            ASSERT_LE(glow.At(x0 + d[0] * s, y0 + d[1] * s),
                      glow.At(x0 + d[0] * (s - 1), y0 + d[1] * (s - 1)) + 1)
                << "direction " << d[0] << "," << d[1] << " step " << s;
    }
    // Soft: halfway out it is neither a hard disc nor a pinpoint.
    int half = glow.At(128 + 64, 128);
    // With a peak of 255, the value 64 pixels out must lie strictly between 51 and 204.
    EXPECT_GT(half, peak / 5);
    EXPECT_LT(half, peak * 4 / 5);
}

struct Luma {
    int w, h;
    std::vector<double> v;
    double At(int x, int y) const { return v[static_cast<size_t>(y) * w + x]; }
};

// Mean step across the wrap-around edge against the steps between neighbouring
// columns (or rows) inside the image: a seam is a step no ordinary neighbour pair has.
void ExpectNoSeam(const Luma& l, bool horizontal) {
    // One routine serves both directions: i counts lines along the tested axis, j runs within a
    // line, and at() swaps them back to x and y.
    const int along = horizontal ? l.w : l.h, across = horizontal ? l.h : l.w;
    auto at = [&](int i, int j) { return horizontal ? l.At(i, j) : l.At(j, i); };
    auto step = [&](int i, int k) {
        double sum = 0;
        for (int j = 0; j < across; ++j) sum += std::fabs(at(i, j) - at(k, j));
        return sum / across;
    };
    std::vector<double> steps;
    for (int i = 0; i + 1 < along; ++i) steps.push_back(step(i, i + 1));
    std::sort(steps.begin(), steps.end());
    // The limit is the 90th percentile, not the largest step, so a few harsh lines inside the
    // image cannot excuse a seam. A width of 1536 gives 1535 steps and picks index 1381.
    double typical = steps[steps.size() * 9 / 10];
    EXPECT_LE(step(along - 1, 0), typical)
        << (horizontal ? "left/right" : "top/bottom") << " edges do not meet";
}

TEST(Assets, BackgroundIsOpaqueDarkAndTilesWithoutSeams) {
    ol::Image bg;
    ASSERT_TRUE(ol::ReadPng(kData + "backgrounds/1.png", bg));
    // Covering the larger world (1.5 x 1024 x 768) means one blit in both screen modes.
    EXPECT_GE(bg.width, 1536);
    EXPECT_GE(bg.height, 1152);
    Luma luma{bg.width, bg.height, std::vector<double>(static_cast<size_t>(bg.width) * bg.height)};
    double total = 0;
    int translucent = 0;
    for (size_t i = 0; i < luma.v.size(); ++i) {
        const unsigned char* p = &bg.rgba[i * 4];
        // The weights add up to 1, so the brightness stays within 0 to 255 and the mean below can
        // be read on that scale.
        luma.v[i] = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        total += luma.v[i];
        if (p[3] != 255) ++translucent;
    }
    EXPECT_EQ(translucent, 0) << "the screen is never cleared; the background must cover it";
    EXPECT_LT(total / luma.v.size(), 40.0) << "too bright for glowing shapes to stand out";
    ExpectNoSeam(luma, true);
    ExpectNoSeam(luma, false);
}

// A file that cannot be opened yields an empty vector, so a file absent from the data directory
// shows up as a difference from its redrawn counterpart.
std::vector<char> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// std::system returns a wait status, not an exit code, so it has to be unpacked. An abnormal end
// becomes -1, which no exit code can equal.
int RunCommand(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Assets, GeneratorRedrawsTheSameFiles) {
    const qvtest::TempDir temp("qv_assets");
    ASSERT_TRUE(temp.Ok());
    const fs::path again = temp / "data";
    ASSERT_EQ(RunCommand(std::string("\"") + QV_GEN_ASSETS + "\" \"" + again.string() + "\""), 0);
    // The walk covers only the new directory, so a file the generator left out would go unnoticed
    // without this count: 11 pairs make 22 files, and 28 with the other six.
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(again)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), again);
        EXPECT_EQ(FileBytes(entry.path()), FileBytes(fs::path(kData) / relative)) << relative;
        ++compared;
    }
    // The pairs, the background and the window's icon in five sizes.
    EXPECT_EQ(compared, 2 * static_cast<int>(std::size(kPairs)) + 1 + 5);
}

TEST(Assets, GeneratorFailsLoudlyOnBadOutput) {
    const qvtest::TempDir temp("qv_assets_file");
    ASSERT_TRUE(temp.Ok());
    const fs::path file = temp / "in_the_way";
    // The temporary stream closes at the end of this statement, so the plain file is in place
    // before the generator runs.
    std::ofstream(file) << "in the way";
    const std::string gen = std::string("\"") + QV_GEN_ASSETS + "\"";
    EXPECT_NE(RunCommand(gen + " 2>/dev/null"), 0) << "no output directory given";
    EXPECT_NE(RunCommand(gen + " \"" + file.string() + "\" 2>/dev/null"), 0)
        << "output under a plain file";
}

}  // namespace
