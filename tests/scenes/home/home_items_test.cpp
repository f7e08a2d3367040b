// Item dialogs: Of, Tg, the rewarded movie, the review prompt and the share
// button's caption.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "tests/scenes/home/home_fixture.h"
#include "tests/support/save_file.h"
#include "tests/support/temp_dir.h"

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
    // The environment belongs to the whole process, so a value left by the shell or another test
    // would change what the review button does.
    unsetenv("ZARNET_REVIEW_URL");
    engine::setLogSink([this](const std::string& tag, const std::string& line) {
      logLines_.push_back(tag + ": " + line);
    });
  }
  void TearDown() override {
    // The sink holds this fixture's pointer. It must go before the fixture does, or a later log
    // line would be pushed into a destroyed vector.
    engine::setLogSink(nullptr);
    unsetenv("ZARNET_REVIEW_URL");
    HomeFixture::TearDown();
  }
  // Matches anywhere in the stored "tag: line" text, over all lines since the last clear.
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

// Centres of the buttons, in design units.
constexpr float kOfX = 290, kOfY = 194;
constexpr float kShareX = 290, kShareY = 150;
constexpr float kMovieX = 30, kMovieY = 157;
constexpr float kUseX = 216, kUseY = 299;              // Of / Tg dialog
// The same point as the label check in OneBoostAtATime: 150 + 10 across and 41 + 258 up.
constexpr float kLoneCloseX = 160, kLoneCloseY = 299;  // Tg dialog, nothing to use
constexpr float kWatchX = 206, kWatchY = 289;          // movie dialog

TEST_F(ItemsTest, OfUseRaisesTheIncomeAtOnceAndStopsAtFifty) {
  returningPlayer();
  ownAction(1, 10);  // 10 copies of 1 a second
  setStored("of_count_key", 3);
  openHome();
  const unsigned long long base = homeState.moneyRate;
  // With an income of 0 the check on the raised rate would pass without any raise, since 0 times
  // 1.6 is still 0.
  ASSERT_GT(base, 0u);
  driver().tap(kOfX, kOfY);
  driver().stepFrames(1);
  ASSERT_NE(homeState.spriteDetail, nullptr);
  EXPECT_TRUE(driver().hasText(L("OF_DESCRIPTION")));
  for (int n = 1; n <= 3; ++n) {
    driver().tap(kUseX, kUseY);
    driver().stepFrames(1);
    EXPECT_EQ(stored("of_used_count_key"), static_cast<unsigned long long>(n));
  }
  EXPECT_EQ(stored("of_count_key"), 0u);
  // Ten copies earning 1 each give a base of 10, so three uses make 10 * 1.6 = 16. The labels show
  // the same raise as 60 percent, 20 points for each item used.
  EXPECT_EQ(homeState.moneyRate, static_cast<unsigned long long>(base * 1.6));
  EXPECT_EQ(home()->getGetMoneyRateLabel()->getString(), ValueManager::getStrMoneyRate());
  EXPECT_EQ(homeState.ofPlusPer->getString(), L("PLUS") + "60" + L("PER"));
  EXPECT_EQ(homeState.detailOfPlusPer->getString(), L("PLUS") + "60" + L("PER"));
  EXPECT_EQ(homeState.detailOfCount->getString(), "0");
  EXPECT_EQ(countEffects("se/okanefuel.mp3"), 3);

  // The last one used leaves the use button; pressing it does nothing.
  clearAudio();
  driver().tap(kUseX, kUseY);
  driver().stepFrames(1);
  EXPECT_EQ(stored("of_used_count_key"), 3u);
  EXPECT_TRUE(effectsPlayed().empty());
}

TEST_F(ItemsTest, TheFiftiethOfIsUsableAndTheFiftyFirstRefused) {
  returningPlayer();
  // Two are held so that one remains after the fiftieth use. The refusal that follows can then
  // only come from the limit, not from an empty stock.
  setStored("of_count_key", 2);
  setStored("of_used_count_key", 49);
  openHome();
  // Calling the handlers directly bypasses the hit test, so the limit is checked in the handler
  // itself and not through a button that is absent or off.
  home()->onClickButtonOf(nullptr);
  home()->onClickButtonUse(nullptr);
  EXPECT_EQ(stored("of_used_count_key"), 50u);
  EXPECT_EQ(homeState.ofPlusPer->getString(), L("PLUS") + "1000" + L("PER"));
  clearAudio();
  home()->onClickButtonUse(nullptr);
  EXPECT_EQ(stored("of_used_count_key"), 50u);
  EXPECT_EQ(stored("of_count_key"), 1u);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/itemclick_failed.mp3"});
}

TEST_F(ItemsTest, OfDialogWithNoneHeldHasOnlyItsCloseButton) {
  returningPlayer();
  openHome();
  driver().tap(kOfX, kOfY);
  driver().stepFrames(1);
  ASSERT_NE(homeState.spriteDetail, nullptr);
  EXPECT_TRUE(driver().hasText(L("BUTTON_CLOSE")));
  EXPECT_FALSE(driver().hasText(L("BUTTON_USE")));
  EXPECT_EQ(homeState.ofButtonLabel, nullptr);
  // The Of button is switched off while its dialog is open.
  EXPECT_FALSE(homeState.buttonOf->isEnabled());
  // No frame is stepped after the back press: the dialog slot is emptied and the button switched
  // on within the press itself.
  driver().pressBack();
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  EXPECT_TRUE(homeState.buttonOf->isEnabled());
}

// Follows two held Tg through one boost. The first use closes the dialog and leaves one; at 20
// seconds a second use is still refused, and at 21 it is accepted and leaves none.
TEST_F(ItemsTest, OneBoostAtATime) {
  returningPlayer();
  ValueManager::setPlusTgCount(2);
  openHome();
  const std::string normalTap = homeState.tapMoneyLabel->getString();
  driver().tap(kShareX, kShareY);
  driver().stepFrames(1);
  driver().tap(kUseX, kUseY);
  driver().stepFrames(1);
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  EXPECT_EQ(ValueManager::getTgCount(), 1u);
  EXPECT_TRUE(homeState.CAN_CLEANING);
  EXPECT_EQ(homeState.tapMoneyLabel->getString(), L("YEN_TAP_FRONT") + "3" + L("YEN_TAP_REAR"));
  EXPECT_NE(homeState.tapMoneyLabel->getString(), normalTap);

  // 20 s on the boost still runs: the dialog offers only its close button.
  wait(20);
  driver().tap(kShareX, kShareY);
  driver().stepFrames(1);
  EXPECT_FALSE(driver().hasText(L("BUTTON_USE")));
  EXPECT_TRUE(hasLabel(L("BUTTON_CLOSE"), 150 + 10, 41 + 258));
  clearAudio();
  // The dialog has no use button now, so the handler is called directly to show that it refuses on
  // its own and keeps the remaining Tg.
  home()->onClickButtonUseTg(nullptr);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/itemclick_failed.mp3"});
  EXPECT_EQ(ValueManager::getTgCount(), 1u);
  driver().tap(kLoneCloseX, kLoneCloseY);
  driver().stepFrames(1);
  EXPECT_EQ(homeState.spriteDetail, nullptr);

  wait(1);  // 21 s
  driver().tap(kShareX, kShareY);
  driver().stepFrames(1);
  EXPECT_TRUE(driver().hasText(L("BUTTON_USE")));
  driver().tap(kUseX, kUseY);
  EXPECT_EQ(ValueManager::getTgCount(), 0u);
}

TEST_F(ItemsTest, TgWithNoneHeldIsRefused) {
  returningPlayer();
  openHome();
  home()->onClickButtonShare(nullptr);
  EXPECT_FALSE(driver().hasText(L("BUTTON_USE")));
  clearAudio();
  home()->onClickButtonUseTg(nullptr);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/itemclick_failed.mp3"});
  // The start time stays unset, so a refused press does not begin a boost.
  EXPECT_EQ(store().getIntegerForKey("use_tg_time_key"), 0);
}

// ---- The rewarded movie: the platform layer's three keys, written here as it would ----

class MovieTest : public ItemsTest {
 protected:
  void setKey(const char* key, bool value) { store().setBoolForKey(key, value); }
  bool key(const char* key) { return store().getBoolForKey(key); }
  bool movieShown() { return homeState.buttonMovie->isVisible(); }
  int musicCalls(const std::string& op) {
    int n = 0;
    for (const auto& call : audioCalls()) n += call.op == op;
    return n;
  }
  // Moves the stored reward time into the past instead of advancing the clock, so a test can sit
  // exactly on either side of the waiting time.
  void lastRewardSecondsAgo(int seconds) {
    store().setIntegerForKey("play_movie_ad_time_key",
                             static_cast<int>(engine::WallClock::now() - seconds));
  }
};

TEST_F(MovieTest, TheButtonOpensOnlyOnceThirtyMinutesHavePassed) {
  returningPlayer();
  openHome();
  setKey("key_is_loaded_play_movie_ad", true);
  // The screen picks up the loaded flag while running a frame; before that the button is still
  // hidden and a tap would miss it.
  driver().stepFrames(1);
  ASSERT_TRUE(movieShown());
  // The limit is 30 * 60 = 1800 seconds and is inclusive: 1799 gives the failure sound and no
  // dialog, 1800 opens it.
  lastRewardSecondsAgo(1799);
  clearAudio();
  driver().tap(kMovieX, kMovieY);
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/itemclick_failed.mp3"});
  lastRewardSecondsAgo(1800);
  clearAudio();
  driver().tap(kMovieX, kMovieY);
  driver().stepFrames(1);
  ASSERT_NE(homeState.spriteDetail, nullptr);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/click.mp3"});
  EXPECT_TRUE(driver().hasText(L("MOVIE_DESCRIPTION")));
  EXPECT_TRUE(driver().hasText(L("BUTTON_WATCH")));

  // Watching pauses the music and leaves the dialog open for the outcome.
  driver().tap(kWatchX, kWatchY);
  driver().stepFrames(1);
  EXPECT_EQ(musicCalls("pauseMusic"), 1);
  EXPECT_NE(homeState.spriteDetail, nullptr);
}

// Home looks at the keys again only when the store changed: a write from the
// platform layer's own thread, or another connection's once a read took it,
// still shows in the next frame.
TEST_F(MovieTest, KeysWrittenElsewhereShowInTheNextFrame) {
  returningPlayer();
  openHome();
  driver().stepFrames(5);
  ASSERT_FALSE(movieShown());
  std::thread platform([this] { setKey("key_is_loaded_play_movie_ad", true); });
  // Joining first means the write is complete before the frame runs, so the result does not depend
  // on thread timing.
  platform.join();
  driver().stepFrames(1);
  EXPECT_TRUE(movieShown());

  // These frames let the screen take in the earlier change, so the next thing it notices is the
  // write from the other connection.
  driver().stepFrames(3);
  testing_support::execSql(savePath(),
                           "INSERT OR REPLACE INTO settings VALUES "
                           "('key_is_get_coin_movie_ad', 0, 'true')");
  store().hasKey("tap_count_key");  // a read outside any callback looks at the file
  driver().stepFrames(1);
  // The reward pays here because the loaded flag from the first half is still set and the button
  // is showing; with a hidden button it would wait.
  EXPECT_EQ(ValueManager::getTgCount(), 1u);
  EXPECT_FALSE(key("key_is_get_coin_movie_ad"));
}

TEST_F(MovieTest, TheButtonIgnoresPressesDuringABoostOrWhenSwitchedOff) {
  returningPlayer();
  ValueManager::setPlusTgCount(1);
  openHome();
  setKey("key_is_loaded_play_movie_ad", true);
  driver().stepFrames(1);
  // The two reasons for ignoring a press are tried one at a time: first the flag is off with no
  // boost running, then the flag is on again while a boost runs. Neither plays even the failure
  // sound.
  setKey("key_is_enable_button_movie_ad", false);
  clearAudio();
  home()->onClickButtonMovie(nullptr);
  EXPECT_TRUE(effectsPlayed().empty());
  setKey("key_is_enable_button_movie_ad", true);
  home()->onClickButtonShare(nullptr);
  home()->onClickButtonUseTg(nullptr);
  clearAudio();
  home()->onClickButtonMovie(nullptr);
  EXPECT_TRUE(effectsPlayed().empty());
  EXPECT_EQ(homeState.spriteDetail, nullptr);
}

TEST_F(MovieTest, ARewardPendingWhileHiddenWaitsAndThenPaysOnce) {
  returningPlayer();
  openHome();
  setKey("key_is_get_coin_movie_ad", true);
  // While no video is loaded the button is hidden, and the reward is neither paid nor dropped: the
  // count stays 0 and the flag stays set.
  driver().stepFrames(10);
  EXPECT_EQ(ValueManager::getTgCount(), 0u);
  EXPECT_TRUE(key("key_is_get_coin_movie_ad"));

  // The alert list may hold entries from earlier, which would spoil the exact count of one below.
  engine::clearRecordedAlerts();
  setKey("key_is_loaded_play_movie_ad", true);
  // Ten frames, not one, so that a payment repeated on each frame would show up as a count above
  // 1.
  driver().stepFrames(10);
  EXPECT_EQ(ValueManager::getTgCount(), 1u);
  EXPECT_FALSE(key("key_is_get_coin_movie_ad"));
  EXPECT_TRUE(key("key_is_enable_button_movie_ad"));
  // Paying also stamps the reward time, which starts the thirty-minute wait again.
  EXPECT_EQ(ValueManager::secondsSinceMoment("play_movie_ad_time_key"), 0);
  EXPECT_EQ(countEffects("se/itemclick.mp3"), 1);
  ASSERT_EQ(engine::recordedAlerts().size(), 1u);
  EXPECT_EQ(engine::recordedAlerts()[0].message, L("GET_TG"));
}

// The platform layer may load the next video while a reward of the last run is
// still flagged: that reward pays once, and nothing pays again after the next restart.
TEST_F(MovieTest, ARewardFlaggedAcrossARestartPaysExactlyOnce) {
  returningPlayer();
  setKey("key_is_get_coin_movie_ad", true);  // earned, then the game was killed
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    // Stands in for a new process: the screen's state is rebuilt while the store keeps the reward
    // flag and what was paid. The first pass pays, and the other two must leave the count at 1.
    homeState = HomeState{};
    setKey("key_is_loaded_play_movie_ad", false);  // what each launch resets
    openHome();
    driver().stepFrames(5);
    setKey("key_is_loaded_play_movie_ad", true);
    driver().stepFrames(5);
    EXPECT_EQ(ValueManager::getTgCount(), 1u);
  }
}

TEST_F(MovieTest, ARewardDuringAMenuLeavesTheMenuAndItsDialogAlone) {
  returningPlayer();
  ownAction(1, 1);
  setKey("key_is_get_coin_movie_ad", true);
  openHome();
  driver().tap(43, 30);  // the actions menu, and an action's dialog in it
  driver().stepFrames(1);
  home()->openDetailAction(1);
  ASSERT_NE(homeState.spriteDetail, nullptr);
  // The reward was flagged before the screen opened but waits for this flag, so it is paid with
  // the menu and its dialog already up. Paying must not run the closing steps of the movie dialog,
  // which would switch the tabs back on under the menu.
  setKey("key_is_loaded_play_movie_ad", true);
  driver().stepFrames(3);
  EXPECT_EQ(ValueManager::getTgCount(), 1u);
  EXPECT_NE(homeState.spriteDetail, nullptr);
  EXPECT_NE(homeState.viewAction, nullptr);
  EXPECT_FALSE(homeState.CAN_CLEANING);
  EXPECT_FALSE(homeState.tabPlay->isEnabled());
  EXPECT_FALSE(homeState.buttonOf->isEnabled());
}

TEST_F(MovieTest, AVideoGoneWithoutRewardClosesTheDialogAndPaysNothing) {
  returningPlayer();
  openHome();
  setKey("key_is_loaded_play_movie_ad", true);
  driver().stepFrames(1);
  driver().tap(kMovieX, kMovieY);
  driver().stepFrames(1);
  ASSERT_NE(homeState.spriteDetail, nullptr);
  driver().tap(kWatchX, kWatchY);
  // The loaded flag falling while the reward flag was never set is how an unrewarded end looks to
  // the screen.
  setKey("key_is_loaded_play_movie_ad", false);
  // Drops the click and the pause from the watch press, so what is counted below belongs to the
  // closing alone.
  clearAudio();
  driver().stepFrames(2);
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  EXPECT_FALSE(movieShown());
  EXPECT_TRUE(homeState.CAN_CLEANING);
  EXPECT_TRUE(homeState.tabHistory->isEnabled());
  EXPECT_EQ(ValueManager::getTgCount(), 0u);
  EXPECT_EQ(musicCalls("resumeMusic"), 1);
  EXPECT_TRUE(effectsPlayed().empty());
}

// ---- Share texts ----

TEST_F(ItemsTest, ShareUrlFillsEveryPlaceholderWithTheDeviceLanguage) {
  // The mapping has fallbacks: ja gives en, and a bare zh gives zh-CN like zh-Hans, while zh-Hant
  // gives zh-TW.
  struct Case {
    const char* language;
    const char* code;
  };
  for (const Case& c : {Case{"en", "en"}, Case{"ja", "en"}, Case{"es", "es"}, Case{"ko", "ko"},
                        Case{"zh", "zh-CN"}, Case{"zh-Hans", "zh-CN"}, Case{"zh-Hant", "zh-TW"}}) {
    SCOPED_TRACE(c.language);
    engine::PlatformConfig config;
    config.language = c.language;
    engine::setPlatformConfig(config);
    const std::string code = c.code;
    // Both placeholders occur twice, so replacing just the first of each would fail. The lone
    // brace at the end must stay as it is: for es the result is "x/es/14?l=es&i=14{".
    EXPECT_EQ(HomeScene::replaceShareUrl("x/{language}/{id}?l={language}&i={id}{", 14),
              "x/" + code + "/14?l=" + code + "&i=14{");
  }
  // An inserted code is not scanned again.
  EXPECT_EQ(HomeScene::replaceShareUrl("{id}", 7), "7");
}

// Its own string table, so a sentence can be longer than the tweet buffer.
class ShareTextTest : public ItemsTest {
 protected:
  // Call before openHome, so that the screen reads its texts from this table. It holds just the
  // hash tag and the two parts for action 3.
  void useStrings(const std::string& front) {
    std::filesystem::create_directories(strings_.path() / "en.lproj");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the asset root points at it.
    std::ofstream(strings_.file("en.lproj/Localizable.strings"))
        << "\"SHARE_HASH_TAG\" = \"#Zarnet\";\n"
        << "\"SHARE_TEXT_ACTION_3_FRONT\" = \"" << front << "\";\n"
        << "\"SHARE_TEXT_ACTION_3_REAR\" = \"https://z.example/{language}/{id}\";\n";
    engine::FileUtils::getInstance().setAssetRoot(strings_.path().string());
  }
  testing_support::TempDir strings_;
};

TEST_F(ShareTextTest, TheActionTextJoinsItsPartsWithinTheBuffer) {
  useStrings("Earned ¥");
  returningPlayer();
  setStored("total_money_key", 1234567);
  openHome();
  // The parts are joined as tag, space, newline, front, grouped total, space and link. The link's
  // placeholders are still unfilled here; replaceShareUrl is the step that fills them.
  EXPECT_EQ(home()->actionShareText(3),
            "#Zarnet \nEarned ¥1,234,567 https://z.example/{language}/{id}");
}

TEST_F(ShareTextTest, ATooLongSentenceIsCutAndTheLinkKept) {
  std::string front;
  for (int i = 0; i < 120; ++i) front += "\xe3\x81\x82";  // 360 bytes of three-byte characters
  useStrings(front);
  returningPlayer();
  // The largest total takes 26 bytes with its commas. With the space and link the tail is 60 bytes
  // and the tag line is 9, which leaves 255 - 69 = 186 bytes, or 62 whole characters of the
  // sentence's 120.
  setStored("total_money_key", kMax);
  openHome();
  const std::string text = home()->actionShareText(3);
  EXPECT_LE(text.size(), 255u);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(text.rfind("#Zarnet \n\xe3\x81\x82", 0), 0u);
  const std::string tail = ValueManager::formatNumber(kMax) + " https://z.example/{language}/{id}";
  // Guards the unsigned subtraction in the next line, which would wrap for a text shorter than the
  // tail.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // Only whole characters of the sentence remain.
  EXPECT_EQ((text.size() - tail.size() - std::string("#Zarnet \n").size()) % 3, 0u);
}

// Whatever the address, the button records the review, closes the prompt and shows the dialog
// beneath again; only the https address is opened. The tap lands at 60 + 200 - 10 - 44 = 206 and
// 258 + 10 + 21 = 289.
TEST_F(ItemsTest, ReviewPromptOverADialogAndItsButton) {
  struct Case {
    const char* url;  // nullptr: not configured
    bool opens;
  };
  // The unset case must stay first: a variable set in one pass lasts into the next, and a null
  // entry does not remove it.
  for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"file:///etc/passwd", false},
                        Case{"https://store.example/zarnet", true}}) {
    SCOPED_TRACE(c.url ? c.url : "<unset>");
    if (c.url) setenv("ZARNET_REVIEW_URL", c.url, 1);
    homeState = HomeState{};
    // The previous pass left this flag true, so without the reset the check after the tap would
    // prove nothing.
    store().setBoolForKey("is_review_get_of_key", false);
    returningPlayer();
    openHome();
    openDialog();
    engine::Sprite* under = homeState.spriteDetail.get();
    home()->openDetailReview();
    ASSERT_NE(homeState.spriteDetailReview, nullptr);
    EXPECT_FALSE(under->isVisible());
    EXPECT_TRUE(driver().hasText(L("GET_REVIEW_OF_PRESENT_HOME")));
    EXPECT_TRUE(driver().hasText(L("BUTTON_REVIEW")));
    clearAudio();
    // A line logged in an earlier pass would otherwise satisfy the checks on this one.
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
  // The once-a-second stamina tick refreshes it; every caption it shows, in order.
  std::vector<std::string> shown{caption()};
  // A hundred steps of a quarter second cover 25 seconds, past the end of the boost. Four samples
  // a second are enough to catch captions that change once a second, and repeats are not stored.
  for (int step = 0; step < 25 * 4; ++step) {
    wait(0.25);
    if (caption() != shown.back()) shown.push_back(caption());
  }
  std::vector<std::string> expected;
  // The countdown runs from 20 to 1 and goes straight to the Tg caption, with no 0 shown. The 20
  // is there right after the use, before any time passes.
  for (int left = 20; left >= 1; --left) {
    expected.push_back(L("AFTER") + " " + std::to_string(left) + L("SECOND"));
  }
  expected.push_back(L("TG"));
  EXPECT_EQ(shown, expected);
}

TEST_F(ItemsTest, ShareCaptionShowsTheEndOfTheShareLock) {
  returningPlayer();
  openHome();
  ValueManager::saveGetTgTime();
  // Refreshes by hand, so the check does not wait for the next tick.
  home()->refreshShareBoostLabel();
  EXPECT_EQ(caption(), ValueManager::getNextGetTgTime());
  // Rules out the case where both texts are empty and the comparison above passes for nothing.
  EXPECT_NE(caption(), "");
}

}  // namespace
}  // namespace home_testing
