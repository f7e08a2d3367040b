// The share button of a play spot, heard by the record-only platform layer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/files.h"
#include "engine/menu.h"
#include "game/value_manager.h"
#include "tests/platform/test_jvm.h"
#include "tests/scenes/home/home_fixture.h"
#include "tests/support/temp_dir.h"
#include "text/localized_string.h"

namespace home_testing {
namespace {

// Presses the share button of a play spot and compares the recorded platform call, as one line of
// text, with the expected one. share() starts the Java side, unlocks and opens the spot, finds the
// button and returns the calls made by the tap alone. Tests set the language or the search paths
// and reset the strings before calling it, because texts are looked up along the way. TearDown
// resets the strings again so that the next test does not inherit them.
class PlayShareTest : public HomeFixture {
 protected:
  void TearDown() override {
    resetLocalizedStrings();
    HomeFixture::TearDown();
  }
  // Shares spot id from its dialog; returns what the platform layer was asked.
  std::vector<std::string> share(int id) {
    JNIEnv* env = test_jvm::start(ZARNET_TEST_JAVA_FULL);
    EXPECT_NE(env, nullptr);
    if (!env) return {};
    returningPlayer();
    // Spot id opens with action id - 1; spot 1 needs none, and the loop is then empty.
    for (int action = 1; action < id; ++action) ownAction(action, 1);
    openHome();
    homeState.isOpenMenu = true;
    home()->openMenuPlay();
    home()->openDetailPlay(id);
    engine::Node* button = nullptr;
    // The share button is told from other menus of the dialog by its height alone; if several
    // match, the last one wins.
    for (engine::Node* child : homeState.spriteDetail->getChildren()) {
      if (dynamic_cast<engine::Menu*>(child) && child->getPosition().y > 300) button = child;
    }
    EXPECT_NE(button, nullptr);
    if (!button) return {};
    // Throws away the calls recorded while the screen was opening, so the result holds just those
    // of the tap.
    test_jvm::takeCalls(env, test_jvm::kActivity);
    clearAudio();
    engine::Node* item = button->getChildren().front();
    const engine::Vec2 at = item->convertToWorldSpace(engine::Vec2(5, 5));
    driver().tap(at.x, at.y);
    return test_jvm::takeCalls(env, test_jvm::kActivity);
  }
};

// Replaces every occurrence and resumes after the inserted text, so a replacement containing the
// pattern cannot loop. The pattern must not be empty.
std::string fill(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST_F(PlayShareTest, KoreanShareTextOfSpotSevenFillsLanguageAndId) {
  engine::PlatformConfig config;
  config.language = "ko";
  engine::setPlatformConfig(config);
  resetLocalizedStrings();
  const std::string raw = L("SHARE_TEXT_PLAY_7");
  // Without both placeholders in the raw text, fill() would change nothing and the comparison
  // would prove little.
  ASSERT_NE(raw.find("{language}"), std::string::npos);
  ASSERT_NE(raw.find("{id}"), std::string::npos);
  const std::string text =
      L("SHARE_HASH_TAG") + " \n" + fill(fill(raw, "{language}", "ko"), "{id}", "7");
  EXPECT_EQ(share(7), std::vector<std::string>{"tweet \"" + text + "\" <null> false"});
  EXPECT_EQ(countEffects("se/click.mp3"), 1);
}

// The whole text may take 255 bytes. 81 characters make 243 bytes, 253 with the tag line; an 82nd
// would need 246 of the 245 left, so it is dropped whole and not split.
TEST_F(PlayShareTest, AnOverlongShareTextIsCutAtAWholeCharacter) {
  testing_support::TempDir strings;
  std::string longText;
  for (int i = 0; i < 120; ++i) longText += "\u3042";  // three bytes each
  std::ofstream(strings.file("Localizable.strings"))
      << "\"SHARE_HASH_TAG\" = \"#Zarnet!\";\n\"SHARE_TEXT_PLAY_1\" = \"" << longText
      << " {id}\";\n";
  engine::FileUtils::getInstance().setSearchPaths({strings.path().string(), "image/hd"});
  resetLocalizedStrings();
  // "#Zarnet! \n" takes 10 bytes; 81 whole characters fit the other 245.
  EXPECT_EQ(share(1), std::vector<std::string>{"tweet \"#Zarnet! \n" + longText.substr(0, 81 * 3) +
                                               "\" <null> false"});
}

}  // namespace
}  // namespace home_testing
