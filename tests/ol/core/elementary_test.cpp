// The rules' sine, cosine, arc tangent and powers, against __float128 over the
// arguments the game gives them: every result correctly rounded, so that every
// machine agrees on each bit.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "ol/core/Elementary.h"

namespace {

constexpr double kPiD = 3.14159265358979323846;

// A fixed stream of uniform doubles in [lo, hi).
class Stream {
public:
    explicit Stream(std::uint64_t seed) : state(seed) {}
    double Next(double lo, double hi) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * static_cast<double>(state >> 11) * 0x1p-53;
    }

private:
    std::uint64_t state;
};

// The correctly rounded double of a __float128 reference, or false where the
// reference lies too near a halfway point for its own accuracy to decide.
bool RoundedRef(__float128 q, double& out) {
    out = static_cast<double>(q);
    const double up = std::nextafter(out, std::numeric_limits<double>::infinity());
    const double down = std::nextafter(out, -std::numeric_limits<double>::infinity());
    const __float128 mid = q > out ? (out + static_cast<__float128>(up)) / 2
                                   : (out + static_cast<__float128>(down)) / 2;
    const __float128 gap = q > mid ? q - mid : mid - q;
    return gap > fabsq(q) * 1e-30Q;
}

bool RoundedRefFloat(__float128 q, float& out) {
    out = static_cast<float>(q);
    const float up = std::nextafter(out, std::numeric_limits<float>::infinity());
    const float down = std::nextafter(out, -std::numeric_limits<float>::infinity());
    const __float128 mid = q > out ? (out + static_cast<__float128>(up)) / 2
                                   : (out + static_cast<__float128>(down)) / 2;
    const __float128 gap = q > mid ? q - mid : mid - q;
    return gap > fabsq(q) * 1e-30Q;
}

struct Range {
    const char* what;
    double lo, hi;
    int count;
};

// Radians as the rules make them: degrees * pi / 180 from particle, shot,
// corner and heading angles (headings wind on without bound), and radians
// near the quarter turns where sine or cosine nears zero.
const Range kAngles[] = {
    {"a turn either way", -2 * kPiD, 2 * kPiD, 400000},
    {"two turns", -4 * kPiD, 4 * kPiD, 200000},
    {"long-wound headings", -20000.0, 20000.0, 200000},
    {"near zero", -1e-3, 1e-3, 50000},
};

TEST(Elementary, SinAndCosAreCorrectlyRoundedOverTheGamesAngles) {
    Stream stream(7);
    for (const Range& range : kAngles) {
        int wrong = 0, libmDiffers = 0, checked = 0;
        for (int i = 0; i < range.count; ++i) {
            const double x = stream.Next(range.lo, range.hi);
            double wantSin, wantCos;
            const bool sinKnown = RoundedRef(sinq(x), wantSin);
            const bool cosKnown = RoundedRef(cosq(x), wantCos);
            double s, c;
            ol::SinCos(x, s, c);
            if (sinKnown) {
                ++checked;
                wrong += s != wantSin || ol::Sin(x) != wantSin;
                libmDiffers += std::sin(x) != wantSin;
            }
            if (cosKnown) {
                ++checked;
                wrong += c != wantCos || ol::Cos(x) != wantCos;
                libmDiffers += std::cos(x) != wantCos;
            }
        }
        EXPECT_EQ(wrong, 0) << range.what;
        std::printf("%s: %d results, libm rounds %d otherwise\n", range.what, checked, libmDiffers);
    }
}

TEST(Elementary, SinAndCosOfDegreesNearTheQuarterTurns) {
    // Every whole and half degree of ten turns, and the doubles beside each.
    int wrong = 0;
    for (int half = -7200; half <= 7200; ++half) {
        double x = half * 0.5 * kPiD / 180.0;
        for (int step = 0; step < 3; ++step, x = std::nextafter(x, 1e9)) {
            double want;
            if (RoundedRef(sinq(x), want)) wrong += ol::Sin(x) != want;
            if (RoundedRef(cosq(x), want)) wrong += ol::Cos(x) != want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Elementary, SinAndCosAtTheEdges) {
    struct Case {
        double x, sin, cos;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.0, 0.0, 1.0},         {-0.0, -0.0, 1.0},     {1e-300, 1e-300, 1.0},
        {0x1p-28, 0x1p-28, 1.0}, {5e-324, 5e-324, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ol::Sin(c.x), c.sin) << c.x;
        EXPECT_EQ(std::signbit(ol::Sin(c.x)), std::signbit(c.sin)) << c.x;
        EXPECT_EQ(ol::Cos(c.x), c.cos) << c.x;
    }
    for (double bad : {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 0x1p60}) {
        EXPECT_TRUE(std::isnan(ol::Sin(bad))) << bad;
        EXPECT_TRUE(std::isnan(ol::Cos(bad))) << bad;
    }
}

TEST(Elementary, Atan2IsCorrectlyRoundedOverPixelOffsets) {
    // Offsets between two points of the world, as floats made double, and
    // the small ones of a crowded corner.
    Stream stream(11);
    const double spans[] = {2000.0, 50.0, 1.0};
    for (double span : spans) {
        int wrong = 0, libmDiffers = 0;
        for (int i = 0; i < 300000; ++i) {
            const double y = static_cast<float>(stream.Next(-span, span));
            const double x = static_cast<float>(stream.Next(-span, span));
            double want;
            if (!RoundedRef(atan2q(y, x), want)) continue;
            wrong += ol::Atan2(y, x) != want;
            libmDiffers += std::atan2(y, x) != want;
        }
        EXPECT_EQ(wrong, 0) << "span " << span;
        std::printf("atan2 over +-%g: libm rounds %d otherwise\n", span, libmDiffers);
    }
}

TEST(Elementary, Atan2fIsCorrectlyRoundedOverPixelOffsets) {
    Stream stream(13);
    int wrong = 0, libmDiffers = 0;
    for (int i = 0; i < 600000; ++i) {
        // Half whole mouse offsets, half float positions.
        const bool whole = i % 2 == 0;
        float y = static_cast<float>(stream.Next(-1500.0, 1500.0));
        float x = static_cast<float>(stream.Next(-1500.0, 1500.0));
        if (whole) {
            y = std::trunc(y);
            x = std::trunc(x);
        }
        float want;
        if (!RoundedRefFloat(atan2q(y, x), want)) continue;
        wrong += ol::Atan2f(y, x) != want;
        libmDiffers += atan2f(y, x) != want;
    }
    EXPECT_EQ(wrong, 0);
    std::printf("atan2f: libm rounds %d otherwise\n", libmDiffers);
}

TEST(Elementary, Atan2AtZerosAndInfinitiesIsCs) {
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 1.0, -1.0, 3e-310, -2.5, inf, -inf, 1e300, -1e-300};
    for (double y : values)
        for (double x : values) {
            const double want = std::atan2(y, x);
            const double got = ol::Atan2(y, x);
            EXPECT_EQ(got, want) << "atan2(" << y << ", " << x << ")";
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << "atan2(" << y << ", " << x << ")";
            const float gotF = ol::Atan2f(static_cast<float>(y), static_cast<float>(x));
            const float wantF = atan2f(static_cast<float>(y), static_cast<float>(x));
            EXPECT_EQ(gotF, wantF) << "atan2f(" << y << ", " << x << ")";
        }
    EXPECT_TRUE(std::isnan(ol::Atan2(std::nan(""), 1.0)));
    EXPECT_TRUE(std::isnan(ol::Atan2f(1.0f, std::nanf(""))));
}

TEST(Elementary, WholePowersAreCorrectlyRounded) {
    // The enemies' health and size grow as 2.5 and 1.2 to their corners - 3.
    for (double base : {2.5, 1.2, 0.7, 3.0, 1.0001}) {
        for (int n = -10; n <= 40; ++n) {
            double want;
            if (!RoundedRef(powq(base, n), want)) continue;
            EXPECT_EQ(ol::PowInt(base, n), want) << base << "^" << n;
        }
    }
    EXPECT_EQ(ol::PowInt(0.0, 0), 1.0);
    EXPECT_EQ(ol::PowInt(-2.0, 3), -8.0);
}

}  // namespace
