// Screen tours run once per device language, one per string-table folder: a
// text the pack lacks in any language fails that language's run.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/game_fixture.h"

namespace testing_support {

// Every wait of a tour also looks at the labels on screen: a text that runs
// past the edge of the canvas is cut, and a character without a glyph in its
// font is a box; a text a panel or dialog drawn above it hides in part, or a
// bubble or arrow hides at all, is covered (what lies under a dialog's dim
// layer is not looked at). Any of these fails the tour when it ends, as does a
// font opened from outside the asset pack.
class LanguageTour : public GameFixture, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override;
  void TearDown() override;
  void wait(double seconds);
  // A tap, then one frame or the given wait for what it starts.
  void tapAndStep(float x, float y) {
    driver().tap(x, y);
    driver().stepFrames(1);
  }
  void tapAndWait(float x, float y, double seconds) {
    driver().tap(x, y);
    wait(seconds);
  }

 private:
  std::set<std::string> cutTexts_;
  std::set<std::string> coveredTexts_;
  std::set<std::string> boxedTexts_;
};

// "zh-Hant-TW" -> "zhHantTW": test names allow no '-'.
std::string languageTestName(const testing::TestParamInfo<const char*>& info);

}  // namespace testing_support

// Instantiates the TEST_Ps of a LanguageTour fixture for every language.
#define ZARNET_TOUR_EVERY_LANGUAGE(fixture)                                                     \
  INSTANTIATE_TEST_SUITE_P(Languages, fixture,                                                  \
                           testing::Values("en", "es", "ko", "zh-Hant-TW", "zh-Hans-CN", "zh"), \
                           ::testing_support::languageTestName)
