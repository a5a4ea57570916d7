#include <gtest/gtest.h>

#include <vector>

#include "platform/identity.h"

namespace {

// _NET_WM_ICON wants each size as its width, its height and then its pixels
// as ARGB from the top row down; PNGs give RGBA bytes.
TEST(WindowIcon, EachSizeIsItsSizeThenArgbPixelsInRowOrder) {
    platform::IconImage one{1, 1, {0x11, 0x22, 0x33, 0x44}};
    // clang-format off
    platform::IconImage two{2, 2, {0xff, 0x00, 0x00, 0xff,  0x00, 0xff, 0x00, 0x80,
                                   0x00, 0x00, 0xff, 0x00,  0x01, 0x02, 0x03, 0xfe}};
    const std::vector<long> expected = {1, 1, 0x44112233L,
                                        2, 2, 0xffff0000L, 0x8000ff00L, 0x000000ffL, 0xfe010203L};
    // clang-format on
    EXPECT_EQ(platform::IconProperty({one, two}), expected);
    EXPECT_TRUE(platform::IconProperty({}).empty());
}

}  // namespace
