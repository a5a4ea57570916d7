// Images packed into one shared texture draw as they do from their own
// textures, and a frame of them and of shapes, under both blenders, takes
// one draw call; an image changed later draws from its own again. An opaque
// image copied into the frame looks as it does drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ol/gl/Backend.h"
#include "ol/ol.h"
#include "window/frame_reader.h"
#include "window/screen_once.h"

namespace {

float Rand(float lo, float hi) { return lo + (hi - lo) * (rand() % 10000) / 10000.0f; }

class SharedTextureTest : public ::testing::Test, protected FrameReader {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureScreen()) << "needs DISPLAY (an Xvfb server)";
        ASSERT_TRUE(LoadNumbered("projectiles", 3, images));
        ASSERT_TRUE(LoadNumbered("weapons", 5, images));
    }
    void TearDown() override {
        ol::Bitmap::ShareTexture({});
        FreeAll(images);
    }

    // A seeded crowd like a busy frame: sprites of every image at many sizes,
    // turns, tints and opacities (faint ones too), off the edges as well,
    // with outlines and bars between them and the blender changing often.
    void DrawScene() const {
        srand(4242);
        for (int i = 0; i < 600; ++i) {
            ol::Blenders::Set(rand() % 3 == 0 ? 0 : 1);
            const ol::Bitmap& b = *images[rand() % images.size()];
            const float edge = Rand(4, 160);
            const float x = Rand(-60, kFrameW + 60), y = Rand(-60, kFrameH + 60);
            const ol::Rgba tint(Rand(0, 1.2f), Rand(0, 1), Rand(0, 1), Rand(0, 1));
            const float opacity = i % 4 == 0 ? Rand(0, 0.1f) : Rand(0, 1);
            b.BlitTransformed(x, y, edge, edge * Rand(0.5f, 1.5f), b.Width() / 2.0f,
                              b.Height() / 2.0f, Rand(-4, 4), ol::TintMode(tint), opacity);
            if (i % 10 == 0) {
                const ol::Rgba c(Rand(0, 1), Rand(0, 1), Rand(0, 1), Rand(0.1f, 0.9f));
                ol::Rect(x, y, Rand(2, 60), 3, 1.0f).DrawOutline(c);
                ol::Circle(ol::Vec2D(x + 5, y - 5), Rand(3, 20), 2.0f).DrawOutline(c);
                ol::Line(ol::Vec2D(x, y), ol::Vec2D(x + Rand(-80, 80), y + Rand(-80, 80)), 2.0f)
                    .Draw(c);
            }
        }
        ol::Blenders::Set(0);
    }

    std::vector<unsigned char> DrawAndRead(long& drawCalls) {
        ClearTo(ol::Rgba(0.05, 0.1, 0.2, 1.0));
        ol::backend::Flush();
        const long before = ol::backend::Counters().drawCalls;
        DrawScene();
        ol::backend::Flush();
        drawCalls = ol::backend::Counters().drawCalls - before;
        return ReadShownFrame();
    }

    std::vector<ol::Bitmap*> images;
};

TEST_F(SharedTextureTest, DrawsLikeTheImagesOwnTexturesInOneCall) {
    long ownCalls = 0, sharedCalls = 0;
    ol::Bitmap::ShareTexture({});
    const std::vector<unsigned char> own = DrawAndRead(ownCalls);
    ol::Bitmap::ShareTexture(std::vector<const ol::Bitmap*>(images.begin(), images.end()));
    const std::vector<unsigned char> shared = DrawAndRead(sharedCalls);

    ASSERT_EQ(own.size(), shared.size());
    int worst = 0;
    long lit = 0;
    for (size_t i = 0; i < own.size(); ++i) {
        worst = std::max(worst, std::abs(int{own[i]} - int{shared[i]}));
        if (own[i] > 60) ++lit;
    }
    EXPECT_LE(worst, 2) << "levels apart in some channel";
    EXPECT_GT(lit, static_cast<long>(own.size() / 10)) << "the scene must cover the frame";
    EXPECT_GT(ownCalls, 100) << "each change of image ends a call on their own textures";
    EXPECT_EQ(sharedCalls, 1);
}

TEST_F(SharedTextureTest, AnImageChangedAfterSharingShowsItsNewPixels) {
    ol::Bitmap canvas(16, 16);  // transparent black
    ol::Bitmap::ShareTexture({&canvas, images[0]});
    ClearTo(ol::Rgba(1.0, 0.0, 0.0, 1.0));
    ReadShownFrame();
    canvas.CopyFromScreen(0, 0);  // now opaque red
    Capture([&] { canvas.Blit(100, 100); }, "");
    EXPECT_GT(At(108, 108)[0], 250);
    EXPECT_LT(At(108, 108)[1], 5);
}

// The opaque background copied into the frame equals it drawn, with drawing
// before it covered and drawing after it on top.
TEST_F(SharedTextureTest, AnOpaqueImageCopiedEqualsItDrawnOnWholePixels) {
    ol::Bitmap background(std::string(QV_BUILD_DIR) + "/data/backgrounds/1.png");
    ASSERT_TRUE(background.IsValid());
    auto frame = [&](bool copy) {
        ClearTo(ol::Rgba(0.0, 0.0, 0.0, 1.0));
        ol::Transforms::PushPlacement();
        ol::Transforms::SetPosition(-213.0f, -97.0f);
        ol::Blenders::Set(1);
        images[0]->BlitTransformed(300, 300, 200, 200, 128, 128, 0.3f, 1.0f);
        ol::Blenders::Set(0);
        if (copy)
            background.CopyOpaque(0.0f, 0.0f);
        else
            background.Blit(0.0f, 0.0f);
        ol::Blenders::Set(1);
        images[0]->BlitTransformed(700, 500, 150, 150, 128, 128, 0.0f, 0.8f);
        ol::Blenders::Set(0);
        ol::Transforms::PopPlacement();
        return ReadShownFrame();
    };
    const std::vector<unsigned char> drawn = frame(false), copied = frame(true);
    int worst = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
        worst = std::max(worst, std::abs(int{drawn[i]} - int{copied[i]}));
    EXPECT_LE(worst, 2);
}

}  // namespace
