// Where a Windows player's screenshots go: the Pictures folder, else beside
// the game.
#include <gtest/gtest.h>

#include <string>

#include "ol/core/Util.h"
#include "shell/screenshot.h"

namespace {

TEST(ShotFolders, ThePicturesFolderFirstThenBesideTheGame) {
    const ShotPlaces places = GameShotPlaces();
    ASSERT_EQ(places.folders.size(), 2u);
    const std::string& pictures = places.folders[0];
    EXPECT_EQ(pictures.back(), '/');
    EXPECT_EQ(pictures.find('\\'), std::string::npos);
    EXPECT_NE(pictures, ol::ExecutableDir());
    EXPECT_EQ(places.folders[1], ol::ExecutableDir());
    EXPECT_TRUE(places.fallbacksAdded);
    EXPECT_TRUE(places.noHome.empty());
}

}  // namespace
