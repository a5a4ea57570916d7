// Colours and the tint the shader applies to image pixels.
#include <gtest/gtest.h>

#include "ol/Bitmap.h"
#include "ol/core/Rgba.h"

namespace {

// Checks how colours are built from numbers and how a tint is mixed into an image pixel. Expected
// values go through one helper that compares the four channels within 1e-6, enough slack for float
// rounding, and labels each failure with the case's text. The mixing is tested first on plain
// colours and then with the tint taken from a TintMode.
void ExpectColor(const ol::Rgba& c, float r, float g, float b, float a, const char* what) {
    EXPECT_NEAR(c.r, r, 1e-6) << what;
    EXPECT_NEAR(c.g, g, 1e-6) << what;
    EXPECT_NEAR(c.b, b, 1e-6) << what;
    EXPECT_NEAR(c.a, a, 1e-6) << what;
}

// The type of the literals picks the constructor: 255 and 1.0 both mean full intensity, while an
// integer 1 would be 1/255. Alpha defaults to opaque in both forms.
TEST(Rgba, IntsAreEighthBitFractionsAndDoublesAreKept) {
    ExpectColor(ol::Rgba(255, 0, 51, 180), 1.0f, 0.0f, 0.2f, 180 / 255.0f, "ints");
    ExpectColor(ol::Rgba(0, 0, 0), 0, 0, 0, 1, "ints, default alpha");
    ExpectColor(ol::Rgba(1.0, 0.7, 0.0, 0.8), 1.0f, 0.7f, 0.0f, 0.8f, "doubles");
    ExpectColor(ol::Rgba(0.5, 1.0, 0.5), 0.5f, 1.0f, 0.5f, 1.0f, "doubles, default alpha");
    // Not clamped: a flash may push a colour above 1.
    ExpectColor(ol::Rgba(1.3, -0.1, 2.0, 1.0), 1.3f, -0.1f, 2.0f, 1.0f, "out of range");
    ExpectColor(ol::Rgba(), 0, 0, 0, 1, "default");
}

// WithAlpha returns a new colour and, like the constructors, does not clamp.
TEST(Rgba, WithAlphaReplacesOnlyTheAlpha) {
    const ol::Rgba c(0.2, 0.4, 0.6, 0.8);
    ExpectColor(c.WithAlpha(0.3f), 0.2f, 0.4f, 0.6f, 0.3f, "0.3");
    ExpectColor(c.WithAlpha(-0.6f), 0.2f, 0.4f, 0.6f, -0.6f, "below 0 is kept");
    ExpectColor(c, 0.2f, 0.4f, 0.6f, 0.8f, "original untouched");
}

// One pixel, the tint laid on it and the colour that must come out.
struct TintCase {
    ol::Rgba image, tint, expected;
    const char* what;
};

// Each channel moves from the image's value to the tint's by the tint's alpha, held to 0..1. White
// under blue at 180/255 keeps 1 - 180/255 = 75/255 of its red and green.
TEST(TintPixel, MixesTowardsTheTintByItsAlphaKeepingTheImageAlpha) {
    const TintCase cases[] = {
        {{1.0, 1.0, 1.0, 0.5},
         {1.0, 0.0, 0.0, 1.0},
         {1.0, 0.0, 0.0, 0.5},
         "full strength replaces"},
        {{0.2, 0.4, 0.6, 1.0}, {1.0, 1.0, 1.0, 0.0}, {0.2, 0.4, 0.6, 1.0}, "zero strength keeps"},
        {{1.0, 1.0, 1.0, 1.0}, {1.0, 0.0, 0.0, 0.5}, {1.0, 0.5, 0.5, 1.0}, "half way"},
        {{0.0, 0.0, 0.0, 0.25}, {0.5, 1.0, 0.5, 1.0}, {0.5, 1.0, 0.5, 0.25}, "cursor glow green"},
        {{1.0, 1.0, 1.0, 1.0},
         {0.0, 0.0, 1.0, 180 / 255.0},
         {75 / 255.0, 75 / 255.0, 1.0, 1.0},
         "palette alpha 180 takes 71%"},
        {{0.0, 0.0, 0.0, 1.0}, {1.4, 1.2, -0.3, 1.0}, {1.0, 1.0, 0.0, 1.0}, "tint clamped to 0..1"},
        {{0.2, 0.2, 0.2, 1.0}, {1.0, 1.0, 1.0, 1.7}, {1.0, 1.0, 1.0, 1.0}, "strength clamped to 1"},
        {{0.2, 0.2, 0.2, 1.0},
         {1.0, 1.0, 1.0, -0.5},
         {0.2, 0.2, 0.2, 1.0},
         "negative strength is none"},
    };
    for (const TintCase& c : cases) {
        const ol::Rgba got = ol::TintPixel(c.image, c.tint);
        ExpectColor(got, c.expected.r, c.expected.g, c.expected.b, c.expected.a, c.what);
    }
}

// Through the base a drawing sees: a mode's alpha is its strength, from
// leaving the image as it is to replacing its colour, the image's alpha kept.
TEST(TintMode, ItsAlphaRunsFromTheImageAsItIsToTheWholeColour) {
    const ol::Rgba image(0.2, 0.4, 0.6, 0.5);
    struct Case {
        double strength;
        float r, g, b;
    };
    // At strength 0.5 each channel lands midway: red (0.2 + 1.0) / 2 = 0.6, green 0.2, blue 0.55.
    const Case cases[] = {
        {0.0, 0.2f, 0.4f, 0.6f}, {0.5, 0.6f, 0.2f, 0.55f}, {1.0, 1.0f, 0.0f, 0.5f}};
    for (const Case& c : cases) {
        const ol::TintMode mode(ol::Rgba(1.0, 0.0, 0.5, c.strength));
        // Tint is called through a RenderMode reference, so the strength has to survive without
        // the caller knowing the derived type.
        const ol::RenderMode& asBase = mode;
        ExpectColor(ol::TintPixel(image, asBase.Tint()), c.r, c.g, c.b, 0.5f, "strength");
    }
}

}  // namespace
