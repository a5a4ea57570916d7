// The menu icons: one per hicolor size, each the ship's orange ring on a dark
// tile with see-through corners, drawn at its size rather than shrunk.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ol/core/Png.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

const unsigned char* Pixel(const ol::Image& image, int x, int y) {
    return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
}

bool Orange(const unsigned char* p) {
    return p[3] == 255 && p[0] >= 200 && p[1] >= 100 && p[1] < p[0] - 40 && p[2] < 90;
}

bool DarkOpaque(const unsigned char* p) {
    return p[3] == 255 && p[0] < 90 && p[1] < 90 && p[2] < 110;
}

TEST(Icons, EverySizeShowsTheShipRingOnADarkTile) {
    const qvtest::TempDir temp("qv_icons");
    ASSERT_TRUE(temp.Ok());
    const fs::path dir = temp / "icons";
    const std::string command =
        std::string("\"") + QV_GEN_ASSETS + "\" --icons \"" + dir.string() + "\"";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    for (int size : {48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string side = std::to_string(size);
        ol::Image icon;
        ASSERT_TRUE(ol::ReadPng((dir / (side + "x" + side) / "apps/quorvane.png").string(), icon));
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        const int last = size - 1, mid = size / 2;
        // Rounded corners let the desktop's own background through.
        for (int corner : {0, 1, 2, 3})
            EXPECT_EQ(Pixel(icon, corner & 1 ? last : 0, corner & 2 ? last : 0)[3], 0) << corner;
        // The ring crosses the middle row 62/256 of the side from the centre,
        // every way round; the field between it and the tile's edge is dark.
        const int ring = static_cast<int>(std::lround(size * 62.0 / 256.0));
        EXPECT_TRUE(Orange(Pixel(icon, mid + ring, mid)));
        EXPECT_TRUE(Orange(Pixel(icon, mid - ring, mid)));
        EXPECT_TRUE(Orange(Pixel(icon, mid, mid + ring)));
        EXPECT_TRUE(Orange(Pixel(icon, mid, mid - ring)));
        EXPECT_TRUE(DarkOpaque(Pixel(icon, last - size / 16, mid)));
        EXPECT_TRUE(DarkOpaque(Pixel(icon, mid, size / 16)));
        // Inside the ring, the health disc: orange, dimmer than the ring.
        const unsigned char* inside = Pixel(icon, mid, mid);
        EXPECT_EQ(inside[3], 255);
        EXPECT_GT(inside[0], inside[2] + 100);
    }
}

}  // namespace
