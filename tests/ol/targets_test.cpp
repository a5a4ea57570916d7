// Where a window's frames go as drawing asks, and the headless target that
// is live while no context is.
#include <gtest/gtest.h>

#include <string>

#include "ol/gl/targets/Target.h"
#include "ol/ol.h"

namespace {

using ol::backend::FrameTarget;

std::string NameOf(const FrameTarget& t) {
    if (&t == &ol::backend::WindowTarget()) return "window";
    if (&t == &ol::backend::GlScaledTarget()) return "GL-scaled";
    if (&t == ol::backend::ServerScaledTarget()) return "server-scaled";
    return "another";
}

struct Choice {
    ol::Drawing drawing;
    bool software;
    int windowW;  // the view, 800x600, placed in a window this wide at 4:3
    const char* target;
};

// Scaled frames only where the view is shown larger than itself; the X
// server scales them for a software renderer alone, where the system has one
// (else GL does).
TEST(WindowTargets, ChosenAsDrawingAsksForTheRendererAndTheViewsPlace) {
    const char* software =
        ol::backend::ServerScaledTarget() != nullptr ? "server-scaled" : "GL-scaled";
    const Choice table[] = {
        {ol::Drawing::Chosen, true, 800, "window"},   {ol::Drawing::Chosen, true, 400, "window"},
        {ol::Drawing::Fast, true, 800, "window"},     {ol::Drawing::Chosen, true, 1600, software},
        {ol::Drawing::Fast, true, 1600, software},    {ol::Drawing::Crisp, true, 1600, "window"},
        {ol::Drawing::Chosen, false, 1600, "window"}, {ol::Drawing::Fast, false, 1600, "GL-scaled"},
        {ol::Drawing::Crisp, false, 1600, "window"},
    };
    for (const Choice& c : table) {
        const ol::ViewRect view = ol::PlaceView(800, 600, c.windowW, c.windowW * 3 / 4);
        EXPECT_EQ(NameOf(ol::backend::ChooseWindowTarget(c.drawing, c.software, view, 800)),
                  c.target)
            << "drawing " << static_cast<int>(c.drawing) << ", software " << c.software
            << ", window " << c.windowW;
    }
}

// No context: frames go nowhere, none is read, and the view stands alone.
TEST(NoScreen, TheHeadlessTargetShowsAndReadsNothing) {
    ASSERT_FALSE(ol::Setup::IsScreenOpen());
    EXPECT_EQ(&ol::backend::Target(), &ol::backend::NoTarget());
    ol::Canvas::Refresh();
    unsigned char rgba[4] = {1, 2, 3, 4};
    EXPECT_FALSE(ol::backend::ReadShownFrame(0, 0, 1, 1, rgba));
    EXPECT_EQ(rgba[0], 1);
    EXPECT_EQ(ol::View::Drawn().x, 0);
    EXPECT_EQ(ol::View::Drawn().width, ol::View::Shown().width);
    EXPECT_EQ(ol::View::Shown().scale, 1.0f);
}

}  // namespace
