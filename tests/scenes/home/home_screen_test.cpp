// Building the home screen: first start, header, tabs and field pictures.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/settings.h"
#include "tests/scenes/home/home_fixture.h"

namespace home_testing {
namespace {

using HomeScreenTest = HomeFixture;

TEST_F(HomeScreenTest, FreshInstallationIsSetUpOnce) {
  openHome();

  EXPECT_EQ(stored("play_spot_stamina_key"), 3u);
  EXPECT_EQ(store().getIntegerForKey("save_back_ground_time_key"), 1);
  EXPECT_TRUE(store().getBoolForKey("is_not_first_now_key"));
  EXPECT_TRUE(store().getBoolForKey("key_is_first_wake_setting_music"));
  EXPECT_TRUE(store().getBoolForKey("key_setting_is_play_music"));
  EXPECT_TRUE(store().getBoolForKey("key_is_enable_button_movie_ad"));
  EXPECT_EQ(stored("hero_level_key"), 1u);
  for (int id = 1; id <= 14; ++id) {
    EXPECT_EQ(stored(ValueManager::keyWithId("action_rank_key_", id).c_str()), 1u) << id;
  }
  EXPECT_EQ(homeState.tutorialId, 2);

  bool musicStarted = false;
  for (const auto& call : audioCalls()) {
    musicStarted |=
        call.op == "playMusic" && call.path.ends_with("bgm/bgm_default.mp3") && call.loop;
  }
  EXPECT_TRUE(musicStarted);
  EXPECT_TRUE(driver().hasText(yen(0)));
  EXPECT_TRUE(driver().hasText("Lv.1"));
}

TEST_F(HomeScreenTest, ReturningPlayerKeepsStaminaAndSkipsTutorial) {
  returningPlayer(0);
  openHome();

  EXPECT_EQ(stored("play_spot_stamina_key"), 0u);
  EXPECT_EQ(store().getIntegerForKey("save_back_ground_time_key"), static_cast<int>(kStartTime));
  EXPECT_EQ(homeState.tutorialId, 0);
}

TEST_F(HomeScreenTest, MusicSwitchedOffStaysOffAndSilencesTheField) {
  returningPlayer();
  store().setBoolForKey("key_setting_is_play_music", false);
  openHome();
  driver().tap(160, 450);

  EXPECT_FALSE(store().getBoolForKey("key_setting_is_play_music"));
  EXPECT_TRUE(effectsPlayed().empty());
  for (const auto& call : audioCalls()) EXPECT_NE(call.op, "playMusic");
}

TEST_F(HomeScreenTest, HeaderAndSideColumnShowMoneyIncomeLevelAndTapValue) {
  returningPlayer();
  setStored("current_money_key", 1234567);
  setStored("hero_level_key", 12);
  ValueManager::setLevel(12);
  ownAction(2, 3);  // 30 per second
  openHome();

  EXPECT_TRUE(hasLabel(yen(1234567), 316, 567));
  EXPECT_TRUE(hasLabel(L("YEN_SECOND_FRONT") + "30" + L("YEN_SECOND_REAR"), 316, 544));
  EXPECT_TRUE(hasLabel("Lv.12", 316, 528));
  EXPECT_TRUE(hasLabel(L("YEN_TAP_FRONT") + "144" + L("YEN_TAP_REAR"), 306, 214));
  EXPECT_TRUE(hasLabel(L("TG"), 270, 135));
  EXPECT_TRUE(hasLabel(L("PLUS") + "0" + L("PER"), 270, 180));
}

struct StaminaCase {
  unsigned long long stamina;
  bool recoveryShown;
};

// Stable test names under ctest (the default prints padding bytes).
void PrintTo(const StaminaCase& c, std::ostream* os) { *os << "stamina " << c.stamina; }

class PlayTabTest : public HomeFixture, public ::testing::WithParamInterface<StaminaCase> {};

TEST_P(PlayTabTest, PictureAndRecoveryCaptionsFollowStamina) {
  const StaminaCase c = GetParam();
  returningPlayer(c.stamina);
  openHome();

  EXPECT_TRUE(showsPicture("tab/tab_play_" + std::to_string(c.stamina) + ".png"));
  EXPECT_EQ(driver().hasText(L("RECOVERY_ALL")), c.recoveryShown);
  EXPECT_EQ(driver().hasText(ValueManager::getStrRecoveryAllTime()), c.recoveryShown);
  EXPECT_TRUE(driver().hasText(L("PLAY")));
}

INSTANTIATE_TEST_SUITE_P(Stamina, PlayTabTest,
                         ::testing::Values(StaminaCase{0, true}, StaminaCase{1, false},
                                           StaminaCase{3, false}),
                         [](const auto& info) {
                           return "Stamina" + std::to_string(info.param.stamina);
                         });

struct FieldCase {
  int ownedAction;  // 0: none
  int field;
  int footer;
};

// Stable test names under ctest (the default prints padding bytes).
void PrintTo(const FieldCase& c, std::ostream* os) { *os << "action " << c.ownedAction; }

class FieldPictureTest : public HomeFixture, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldPictureTest, FollowsHighestOwnedAction) {
  const FieldCase c = GetParam();
  returningPlayer();
  if (c.ownedAction > 0) ownAction(c.ownedAction, 1);
  openHome();

  EXPECT_TRUE(showsPicture("home/field/field_bg_" + std::to_string(c.field) + ".png"));
  EXPECT_TRUE(showsPicture("home/field/field_bg_footer_" + std::to_string(c.footer) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Actions, FieldPictureTest,
                         ::testing::Values(FieldCase{0, 0, 1}, FieldCase{6, 6, 1},
                                           FieldCase{7, 7, 2}, FieldCase{10, 10, 2},
                                           FieldCase{11, 11, 3}, FieldCase{14, 14, 3}),
                         [](const auto& info) {
                           return "Action" + std::to_string(info.param.ownedAction);
                         });

}  // namespace
}  // namespace home_testing
