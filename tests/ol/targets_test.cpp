// The headless target that is live while no context is (where a window's
// frames go, with the X server's scaling among the choices: linux/).
#include <gtest/gtest.h>

#include <string>

#include "ol/gl/targets/Target.h"
#include "ol/ol.h"

namespace {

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
