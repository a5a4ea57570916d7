// Where a window's frames go as drawing asks, the X server's scaling among
// the choices.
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
// server scales them for a software renderer alone.
TEST(WindowTargets, ChosenAsDrawingAsksForTheRendererAndTheViewsPlace) {
    const Choice table[] = {
        {ol::Drawing::Chosen, true, 800, "window"},
        {ol::Drawing::Chosen, true, 400, "window"},
        {ol::Drawing::Fast, true, 800, "window"},
        {ol::Drawing::Chosen, true, 1600, "server-scaled"},
        {ol::Drawing::Fast, true, 1600, "server-scaled"},
        {ol::Drawing::Crisp, true, 1600, "window"},
        {ol::Drawing::Chosen, false, 1600, "window"},
        {ol::Drawing::Fast, false, 1600, "GL-scaled"},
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

}  // namespace
