// Item dialogs: Of, Tg, the rewarded movie, the review prompt and the share
// button's caption.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "tests/scenes/home/home_fixture.h"

namespace home_testing {
namespace {

// The platform's application object; its open-URL is the engine's own.
class BareApplication : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override { return true; }
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
};

class ItemsTest : public HomeFixture {
 protected:
  void SetUp() override {
    HomeFixture::SetUp();
    unsetenv("ZARNET_REVIEW_URL");
    engine::setLogSink([this](const std::string& tag, const std::string& line) {
      logLines_.push_back(tag + ": " + line);
    });
  }
  void TearDown() override {
    engine::setLogSink(nullptr);
    unsetenv("ZARNET_REVIEW_URL");
    HomeFixture::TearDown();
  }
  bool logged(const std::string& part) {
    for (const std::string& line : logLines_) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::string caption() { return homeState.shareBoostLabel->getString(); }

  std::vector<std::string> logLines_;
  BareApplication application_;
};

TEST_F(ItemsTest, ReviewPromptOverADialogAndItsButton) {
  struct Case {
    const char* url;  // nullptr: not configured
    bool opens;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"file:///etc/passwd", false},
                        Case{"https://store.example/zarnet", true}}) {
    SCOPED_TRACE(c.url ? c.url : "<unset>");
    if (c.url) setenv("ZARNET_REVIEW_URL", c.url, 1);
    homeState = HomeState{};
    store().setBoolForKey("is_review_get_of_key", false);
    returningPlayer();
    openHome();
    openDialog();
    engine::Sprite* under = homeState.spriteDetail;
    home()->openDetailReview();
    ASSERT_NE(homeState.spriteDetailReview, nullptr);
    EXPECT_FALSE(under->isVisible());
    EXPECT_TRUE(driver().hasText(L("GET_REVIEW_OF_PRESENT_HOME")));
    EXPECT_TRUE(driver().hasText(L("BUTTON_REVIEW")));
    clearAudio();
    logLines_.clear();
    // The review button: the prompt's right-hand button, 10 from its corner.
    driver().tap(60 + 200 - 10 - 44, 258 + 10 + 21);
    driver().stepFrames(1);
    EXPECT_TRUE(store().getBoolForKey("is_review_get_of_key"));
    EXPECT_EQ(homeState.spriteDetailReview, nullptr);
    EXPECT_TRUE(under->isVisible());
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"se/click.mp3", "se/cancel.mp3"}));
    EXPECT_EQ(logged("openURL https://store.example/zarnet"), c.opens);
    EXPECT_EQ(logged("nothing opened"), !c.opens);
  }
}

TEST_F(ItemsTest, ShareCaptionCountsTheBoostDownThenShowsTg) {
  returningPlayer();
  ValueManager::setPlusTgCount(1);
  openHome();
  EXPECT_EQ(caption(), L("TG"));
  home()->onClickButtonShare(nullptr);
  ASSERT_NE(homeState.spriteDetail, nullptr);
  home()->onClickButtonUseTg(nullptr);
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  EXPECT_EQ(caption(), L("AFTER") + " 20" + L("SECOND"));
  wait(5);
  ValueManager::getOneTapMoney();  // what the stamina tick does before the caption
  home()->refreshShareBoostLabel();
  EXPECT_EQ(caption(), L("AFTER") + " 15" + L("SECOND"));
  wait(16);
  ValueManager::getOneTapMoney();
  home()->refreshShareBoostLabel();
  EXPECT_EQ(caption(), L("TG"));
}

TEST_F(ItemsTest, ShareCaptionShowsTheEndOfTheShareLock) {
  returningPlayer();
  openHome();
  ValueManager::saveGetTgTime();
  home()->refreshShareBoostLabel();
  EXPECT_EQ(caption(), ValueManager::getNextGetTgTime());
  EXPECT_NE(caption(), "");
}

}  // namespace
}  // namespace home_testing
