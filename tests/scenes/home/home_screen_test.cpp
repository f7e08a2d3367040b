// Building the home screen: first start, header, tabs and field pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/settings.h"
#include "tests/scenes/home/home_fixture.h"

namespace home_testing {
namespace {

using HomeScreenTest = HomeFixture;

TEST_F(HomeScreenTest, FreshInstallationIsSetUpOnce) {
  // returningPlayer is not called here, so openHome takes the first-start path and has to write
  // the defaults checked below.
  openHome();

  EXPECT_EQ(stored("play_spot_stamina_key"), 3u);
  EXPECT_EQ(store().getIntegerForKey("save_back_ground_time_key"), 1);
  EXPECT_TRUE(store().getBoolForKey("is_not_first_now_key"));
  EXPECT_TRUE(store().getBoolForKey("key_is_first_wake_setting_music"));
  EXPECT_TRUE(store().getBoolForKey("key_setting_is_play_music"));
  EXPECT_TRUE(store().getBoolForKey("key_is_enable_button_movie_ad"));
  EXPECT_EQ(stored("hero_level_key"), 1u);
  // Action ids run from 1 to 14, and each rank starts at 1 rather than 0.
  for (int id = 1; id <= 14; ++id) {
    EXPECT_EQ(stored(ValueManager::keyWithId("action_rank_key_", id).c_str()), 1u) << id;
  }
  // The id names the step that the next press will run, so it is already 2 while the first bubble
  // is on screen.
  EXPECT_EQ(homeState.tutorialId, 2);

  // The list is searched as a whole because the place of the music call among the others does not
  // matter. Only the end of the path is compared, so a folder in front of it does no harm.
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
  // Stamina 0 is the telling value: if the first-start defaults were written again, it would turn
  // into 3.
  returningPlayer(0);
  openHome();

  EXPECT_EQ(stored("play_spot_stamina_key"), 0u);
  EXPECT_EQ(store().getIntegerForKey("save_back_ground_time_key"), static_cast<int>(kStartTime));
  EXPECT_EQ(homeState.tutorialId, 0);
}

TEST_F(HomeScreenTest, MusicSwitchedOffStaysOffAndSilencesTheField) {
  returningPlayer();
  // The switch has to be stored before openHome, because the music starts while the screen is
  // being built.
  store().setBoolForKey("key_setting_is_play_music", false);
  openHome();
  driver().tap(160, 450);

  EXPECT_FALSE(store().getBoolForKey("key_setting_is_play_music"));
  // The tap on the field must be silent too, so the music setting also governs this sound effect.
  EXPECT_TRUE(effectsPlayed().empty());
  for (const auto& call : audioCalls()) EXPECT_NE(call.op, "playMusic");
}

TEST_F(HomeScreenTest, HeaderAndSideColumnShowMoneyIncomeLevelAndTapValue) {
  returningPlayer();
  setStored("current_money_key", 1234567);
  setStored("hero_level_key", 12);
  // Level 12 goes into the store and through ValueManager, both before the screen is built. The
  // labels expected from it are Lv.12 and a tap value of 144.
  ValueManager::setLevel(12);
  ownAction(2, 3);  // 30 per second
  openHome();

  // hasLabel takes a position along with the text, so the right text in the wrong place fails as
  // well.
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
  // Comparing with the flag checks both directions: the captions must be present at stamina 0 and
  // absent otherwise.
  EXPECT_EQ(driver().hasText(L("RECOVERY_ALL")), c.recoveryShown);
  // This caption is a running clock with no fixed text, so the expected string is asked from
  // ValueManager at the moment of the check.
  EXPECT_EQ(driver().hasText(ValueManager::getStrRecoveryAllTime()), c.recoveryShown);
  EXPECT_TRUE(driver().hasText(L("PLAY")));
}

// Recovery captions belong to stamina 0 alone; a single point, as in the second case, already
// removes them.
INSTANTIATE_TEST_SUITE_P(Stamina, PlayTabTest,
                         ::testing::Values(StaminaCase{0, true}, StaminaCase{1, false},
                                           StaminaCase{3, false}),
                         [](const auto& info) {
                           return "Stamina" + std::to_string(info.param.stamina);
                         });

// The field picture has the number of the highest owned action, while the footer picture is shared
// by a group of actions.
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

// The cases sit on the edges of the footer groups: up to action 6 footer 1, from 7 to 10 footer 2,
// from 11 to 14 footer 3. With no action owned the field is picture 0 over footer 1.
INSTANTIATE_TEST_SUITE_P(Actions, FieldPictureTest,
                         ::testing::Values(FieldCase{0, 0, 1}, FieldCase{6, 6, 1},
                                           FieldCase{7, 7, 2}, FieldCase{10, 10, 2},
                                           FieldCase{11, 11, 3}, FieldCase{14, 14, 3}),
                         [](const auto& info) {
                           return "Action" + std::to_string(info.param.ownedAction);
                         });

// The label whose anchor sits at (x, y) on the canvas.
engine::Label* labelAnchoredAt(float x, float y) {
  // Stays null when nothing matches, so callers assert on it before use. The walk does not stop at
  // a match, so with several labels at one point the last one visited is returned.
  engine::Label* found = nullptr;
  // A std::function rather than auto, because the lambda calls itself by name for the children.
  std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
      const engine::Size size = label->getContentSize();
      const engine::Vec2 anchor = label->getAnchorPoint();
      // The anchor is a fraction of the label's size, so it is scaled to a local point before the
      // conversion. A label of 40 by 12 with anchor (0.5, 0) gives (20, 0). Comparing this point
      // keeps the search independent of the text's width.
      const engine::Vec2 at =
          label->convertToWorldSpace(engine::Vec2(anchor.x * size.width, anchor.y * size.height));
      // The small tolerance absorbs float rounding from the chain of node transforms.
      if (std::abs(at.x - x) < 0.01f && std::abs(at.y - y) < 0.01f) found = label;
    }
    for (engine::Node* child : node->getChildren()) visit(child);
  };
  visit(engine::Director::getInstance().getRunningScene());
  return found;
}

TEST_F(HomeScreenTest, TabCaptionsSitOnTheTabsWithTheirOutlines) {
  // Stamina 0 is needed here, as the clock and the recovery caption in the table exist only then.
  returningPlayer(0);
  openHome();
  struct Caption {
    const char* key;  // nullptr: the stamina clock
    engine::Vec2 anchor, position;
    engine::Color4B outline;
  };
  // The right-hand tabs mirror the left ones on a canvas 320 wide: 320 - 121 is 199 and 320 - 43
  // is 277.
  const Caption captions[] = {
      {"ACTION", {0.5f, 0}, {43, 13}, {10, 94, 67, 255}},
      {nullptr, {0.5f, 0.5f}, {121, 49}, {104, 90, 8, 255}},
      {"RECOVERY_ALL", {0.5f, 0.5f}, {121, 37}, {104, 90, 8, 255}},
      {"PLAY", {0.5f, 0}, {121, 13}, {104, 90, 8, 255}},
      {"BUTTON_ACHIEVEMENT", {0.5f, 0.5f}, {320 - 121, 23}, {0, 91, 158, 255}},
      {"HISTORY", {0.5f, 0}, {320 - 43, 13}, {166, 44, 116, 255}},
  };
  for (const Caption& c : captions) {
    const std::string text = c.key ? L(c.key) : ValueManager::getStrRecoveryAllTime();
    engine::Label* label = labelAnchoredAt(c.position.x, c.position.y);
    ASSERT_NE(label, nullptr) << text;
    EXPECT_EQ(label->getString(), text);
    EXPECT_EQ(label->getAnchorPoint(), c.anchor) << text;
    EXPECT_EQ(label->getOutlineColor(), c.outline) << text;
    EXPECT_EQ(label->getOutlineWidth(), 2) << text;
    EXPECT_EQ(label->getTextColor(), engine::Color4B::WHITE) << text;
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER) << text;
    EXPECT_EQ(label->getSystemFontName(), ValueManager::getSystemFont()) << text;
    // The size of the achievement caption depends on the language and has its own test below. The
    // null key is replaced first because a std::string must not be built from a null pointer.
    if (std::string(c.key ? c.key : "") != "BUTTON_ACHIEVEMENT") {
      EXPECT_EQ(label->getSystemFontSize(), 11) << text;
    }
  }
}

struct LanguageCase {
  const char* code;
  float achievementSize;
};

// Stable test names under ctest (the default prints padding bytes).
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.code; }

class AchievementCaptionTest : public HomeFixture,
                               public ::testing::WithParamInterface<LanguageCase> {};

// The long caption is set smaller except in the scripts of the second font.
TEST_P(AchievementCaptionTest, SizeFollowsTheLanguage) {
  engine::PlatformConfig config;
  config.language = GetParam().code;
  // The language must be in place before openHome, since the captions get their font and size
  // while the screen is built.
  engine::setPlatformConfig(config);
  returningPlayer();
  openHome();
  engine::Label* caption = labelAnchoredAt(320 - 121, 23);
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->getSystemFontSize(), GetParam().achievementSize);
  EXPECT_EQ(caption->getSystemFontName(), ValueManager::getSystemFont());
}

INSTANTIATE_TEST_SUITE_P(Languages, AchievementCaptionTest,
                         ::testing::Values(LanguageCase{"en", 9}, LanguageCase{"ja", 9},
                                           LanguageCase{"es", 9}, LanguageCase{"ko", 11},
                                           LanguageCase{"zh", 11}, LanguageCase{"zh-Hant", 11},
                                           LanguageCase{"zh-Hans", 11}),
                         [](const auto& info) {
                           std::string name = info.param.code;
                           // GoogleTest allows no hyphen in a test name, so "zh-Hant" becomes
                           // "zhHant", which still differs from "zh" and "zhHans".
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace home_testing
