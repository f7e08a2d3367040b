// Closing the play menu lets the pictures of its rows leave the texture cache.
#include <gtest/gtest.h>

#include "engine/director.h"
#include "tests/scenes/home/home_fixture.h"

namespace home_testing {
namespace {

using MenuCacheTest = HomeFixture;

TEST_F(MenuCacheTest, ClosingThePlayMenuLetsItsPicturesGo) {
  returningPlayer();
  openHome();
  auto& cache = engine::Director::getInstance().getTextureCache();
  const std::size_t home = cache.count();

  driver().tap(121, 30);  // the play tab
  ASSERT_NE(homeState.viewPlay, nullptr);
  EXPECT_GT(cache.count(), home);
  driver().tap(121, 255);  // the close area over the panel's tab
  ASSERT_EQ(homeState.viewPlay, nullptr);
  driver().stepFrames(2);
  EXPECT_EQ(cache.count(), home);
}

}  // namespace
}  // namespace home_testing
