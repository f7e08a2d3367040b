// The play menu, the play dialog, stamina and starting a date, through taps on
// the real home screen; a time is picked on the virtual clock to force a roll.
#include "scenes/home/home_play.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/menu.h"
#include "engine/scroll_view.h"
#include "engine/settings.h"
#include "scenes/history/history_scene.h"
#include "scenes/play/play_scene.h"
#include "tests/scenes/home/home_fixture.h"
#include "tests/support/save_file.h"

namespace home_testing {
namespace {

using testing_support::centreOf;
using testing_support::inFile;

constexpr int kListTop = 211;  // world height of the list window's top edge

// Seeds the C library's generator with a whole second and takes its first draw as 0 to 99. The
// same second gives the same roll, so a test can look for a time whose press must win or lose,
// provided the press draws the same way from its own second.
int rollAt(std::int64_t second) {
  srand48(second);
  return static_cast<int>(lrand48() % 100);
}

// A null node, a node of another type and a sprite without a texture all give an empty path, so
// the endsWith checks on it fail instead of crashing.
std::string picture(engine::Node* node) {
  auto* sprite = dynamic_cast<engine::Sprite*>(node);
  return sprite && sprite->getTexture() ? sprite->getTexture()->path() : "";
}

// The length check comes first because the subtraction is unsigned: with a text shorter than the
// suffix it would wrap to a huge start position and compare would throw.
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class PlayMenuTest : public HomeFixture {
 protected:
  // Steps one frame after the tap, so the change it caused is in place when the caller looks. The
  // test that needs several taps inside one frame calls the driver directly.
  void tapAt(engine::Vec2 point) {
    driver().tap(point.x, point.y);
    driver().stepFrames(1);
  }
  void openMenu() { tapAt(engine::Vec2(121, 30)); }
  engine::ScrollView* list() {
    return dynamic_cast<engine::ScrollView*>(homeState.viewPlay->getChildren().front());
  }
  // Ids count from 1 and children from 0, hence the id - 1. Each child of the container is a menu
  // whose first child is the row's button, and at() throws for an id past the end.
  engine::MenuItemSprite* row(int id) {
    engine::Node* menu = list()->getContainer()->getChildren().at(id - 1);
    return dynamic_cast<engine::MenuItemSprite*>(menu->getChildren().front());
  }
  // Scrolls the row into the list window, as a drag would, and taps it.
  void tapSpot(int id) {
    // Rows are 79 high and the offset rises from -1024 at row 1. Row 13 gives -1024 + 948 = -76;
    // rows 14 and 15 would give 3 and 82, past the end of the list, so they are held at 0 and sit
    // lower in the window.
    float offset = -1024.f + 79.f * static_cast<float>(id - 1);
    if (offset > 0) offset = 0;
    list()->setContentOffset(engine::Vec2(0, offset));
    tapAt(centreOf(row(id)));
  }
  void tapPlay() { tapAt(centreOf(homeState.buttonPlay->getChildren().front())); }
  // Moves the clock to the next second whose roll passes, plus a fraction.
  template <class Test>
  void moveToRoll(Test passes, double fraction = 0.1) {
    // Starts at the next whole second so the clock moves forward, then searches upwards. At 100.7
    // the search starts at 101; if 103 passes, the clock moves by 103.1 - 100.7 = 2.4 s. A
    // condition that no roll from 0 to 99 meets would loop for ever.
    auto second = static_cast<std::int64_t>(driver().now()) + 1;
    while (!passes(rollAt(second))) ++second;
    driver().moveWallClock(static_cast<double>(second) + fraction - driver().now());
  }
  bool dateShowing() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    return dynamic_cast<PlayScene*>(scene->getChildren().front()) != nullptr;
  }
  // The date's push, its 10.4 s and the return.
  void waitOutTheDate() {
    wait(0.5);
    ASSERT_TRUE(dateShowing());
    // With the 0.5 s above this is 11 s after the press, past the push and the 10.4 s together. A
    // failed assertion here ends just this helper, and the calling test runs on.
    wait(10.5);
    ASSERT_FALSE(dateShowing());
  }
  // Spot n opens with action n - 1, so owning actions 1 to id - 1 opens the spot and those before
  // it; spot 1 needs none. Money, level and lost money that a test wants are stored before this
  // call, because the home screen is built inside it.
  void openSpot(int id, unsigned long long stamina = 3) {
    returningPlayer(stamina);
    for (int action = 1; action < id; ++action) ownAction(action, 1);
    openHome();
    openMenu();
    tapSpot(id);
    ASSERT_EQ(homeState.selectedPlayId, id);
  }
  int storedInt(const char* key) { return store().getIntegerForKey(key, -1); }
};

TEST_F(PlayMenuTest, EachSpotLooksOnlyAtItsOwnAction) {
  returningPlayer();
  // Action 14 opens spot 15. Spot 14 stays locked, since action 13 is not owned, although the spot
  // after it is open.
  ownAction(14, 1);
  openHome();
  openMenu();
  ASSERT_NE(homeState.viewPlay, nullptr);
  EXPECT_TRUE(endsWith(picture(row(1)->getNormalImage()), "home/play/play_list_1_act.png"));
  EXPECT_TRUE(endsWith(picture(row(14)->getNormalImage()), "home/play/play_list.png"));
  EXPECT_TRUE(endsWith(picture(row(15)->getNormalImage()), "home/play/play_list_15_act.png"));

  tapSpot(14);
  ASSERT_NE(homeState.spriteDetail, nullptr);
  EXPECT_TRUE(endsWith(picture(homeState.spriteDetail.get()), "home/play/view_play.png"));
  EXPECT_TRUE(endsWith(picture(homeState.detailImage.get()), "home/play/play_large.png"));
  EXPECT_TRUE(driver().hasText(L("PLAY_SPOT_DESCRIPTION_LOCKED_14")));
  EXPECT_EQ(homeState.buttonPlay, nullptr);
  EXPECT_FALSE(driver().hasText(L("PLAY_SPOT_NAME_14")));
  driver().pressBack();
  driver().stepFrames(1);

  tapSpot(15);
  EXPECT_TRUE(endsWith(picture(homeState.spriteDetail.get()), "home/play/view_play_act.png"));
  EXPECT_TRUE(driver().hasText(L("PLAY_SPOT_NAME_15")));
  EXPECT_NE(homeState.buttonPlay, nullptr);
}

TEST_F(PlayMenuTest, DraggingTheListPressesNothingAndBringsLowerSpotsUp) {
  returningPlayer();
  for (int action = 1; action <= 4; ++action) ownAction(action, 1);
  openHome();
  openMenu();
  driver().drag(160, 40, 160, 200, 0.3);
  wait(1.0);
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  const engine::Vec2 centre = centreOf(row(4));
  ASSERT_GT(centre.y, 0);
  ASSERT_LT(centre.y, kListTop);
  tapAt(centre);
  EXPECT_EQ(homeState.selectedPlayId, 4);
  EXPECT_TRUE(driver().hasText(L("PLAY_SPOT_NAME_4")));
}

TEST_F(PlayMenuTest, RowsTakeOnlyTouchesThatBeganDownInTheMenu) {
  openSpot(1);
  driver().pressBack();
  driver().stepFrames(1);
  // Row 1 scrolled above the window, where a touch at 233 began too high.
  list()->setContentOffset(engine::Vec2(0, -1024.f + 79.f));
  const engine::Rect box = row(1)->getBoundingBox();
  // Makes sure row 1 does reach past 233, so that the tap there is refused for where it began and
  // not for missing the row.
  ASSERT_GT(row(1)->convertToWorldSpace(engine::Vec2(0, box.size.height)).y, 233);
  tapAt(engine::Vec2(250, 233));
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  tapAt(engine::Vec2(250, 200));
  EXPECT_NE(homeState.spriteDetail, nullptr);
  EXPECT_EQ(homeState.selectedPlayId, 2);
}

TEST_F(PlayMenuTest, PressSpendsAPointAndRestartsTheRecoveryClock) {
  openSpot(1);
  EXPECT_TRUE(homeState.viewPlayButtonStamina1->isVisible());
  engine::Sprite* face = homeState.viewPlayButtonStamina1.get();
  const float y = face->getPositionY();
  const auto pressTime = static_cast<int>(driver().now());
  tapPlay();
  EXPECT_EQ(stored("play_spot_stamina_key"), 2u);
  EXPECT_EQ(storedInt("play_spot_time_key"), pressTime);
  EXPECT_TRUE(store().getBoolForKey("is_went_play_spot_key_1"));
  EXPECT_EQ(storedInt("play_spot_id_key"), 1);
  EXPECT_TRUE(endsWith(picture(homeState.viewPlay.get()), "home/menu/view_play_2.png"));
  EXPECT_TRUE(endsWith(picture(homeState.normalButtonTabPlay.get()), "tab/tab_play_2.png"));
  EXPECT_TRUE(endsWith(picture(homeState.selectedButtonTabPlay.get()), "tab/tab_play_2.png"));
  EXPECT_EQ(countEffects("se/play.mp3"), 1);
  // The button is locked from the press until the face has left, so a second press cannot spend
  // another point meanwhile.
  auto* playMenu = homeState.buttonPlay.get();
  EXPECT_FALSE(playMenu->isEnabled());

  wait(0.39);
  EXPECT_EQ(face->getOpacity(), 0);
  EXPECT_FLOAT_EQ(face->getPositionY(), y + 10);
  EXPECT_EQ(homeState.viewPlayButtonStamina2->getOpacity(), 255);
  wait(0.1);
  EXPECT_TRUE(playMenu->isEnabled());
}

class LeavingFaceTest : public PlayMenuTest,
                        public ::testing::WithParamInterface<unsigned long long> {};

TEST_P(LeavingFaceTest, FacesShowTheStaminaAndEmptyFromTheLeft) {
  const unsigned long long stamina = GetParam();
  openSpot(1, stamina);
  engine::Sprite* faces[] = {homeState.viewPlayButtonStamina1.get(),
                             homeState.viewPlayButtonStamina2.get(),
                             homeState.viewPlayButtonStamina3.get()};
  // Faces fill from the right: with 2 points, 3 - 2 = 1, so faces 1 and 2 show and face 0 is
  // hidden. The one that leaves is the first visible one, here face 1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(faces[i]->isVisible(), i >= 3 - static_cast<int>(stamina));
  tapPlay();
  wait(0.39);
  for (int i = 0; i < 3; ++i) {
    const bool leaves = i == 3 - static_cast<int>(stamina);
    EXPECT_EQ(faces[i]->getOpacity(), leaves ? 0 : 255) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Stamina, LeavingFaceTest, ::testing::Values(1ULL, 2ULL, 3ULL));

TEST_F(PlayMenuTest, TimeGatheredTowardsTheNextPointIsLostOnAPress) {
  returningPlayer(2);
  // The point on its way has 1000 s behind it. If the press kept them, the next point would come
  // 200 s later instead of 1200 s.
  store().setIntegerForKey("play_spot_time_key", static_cast<int>(driver().now()) - 1000);
  openHome();
  openMenu();
  tapSpot(1);
  const auto pressTime = static_cast<std::int64_t>(driver().now());
  tapPlay();
  waitOutTheDate();
  // The date has used up about 11 s, so the jump is reckoned from the press, to 1199.5 s after it.
  // The 0.4 s below end at 1199.9, still too early, and 2 s more pass the 1200 that a point takes.
  driver().moveWallClock(static_cast<double>(pressTime) + 1199.5 - driver().now());
  wait(0.4);
  EXPECT_EQ(stored("play_spot_stamina_key"), 1u);
  wait(2.0);
  EXPECT_EQ(stored("play_spot_stamina_key"), 2u);
}

TEST_F(PlayMenuTest, WithoutStaminaThePlayButtonOnlyClicks) {
  returningPlayer(0);
  // The recovery clock starts now, so no point can arrive during the test and turn the click into
  // a date.
  store().setIntegerForKey("play_spot_time_key", static_cast<int>(driver().now()));
  openHome();
  openMenu();
  EXPECT_TRUE(homeState.openedPlayRecoverLabel->isVisible());
  EXPECT_TRUE(homeState.openedPlayRecoverLabel2->isVisible());
  tapSpot(1);
  for (engine::Sprite* face :
       {homeState.viewPlayButtonStamina1.get(), homeState.viewPlayButtonStamina2.get(),
        homeState.viewPlayButtonStamina3.get()}) {
    EXPECT_FALSE(face->isVisible());
  }
  clearAudio();
  tapPlay();
  wait(1.0);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/click.mp3"});
  EXPECT_FALSE(dateShowing());
  EXPECT_FALSE(store().getBoolForKey("is_went_play_spot_key_1"));
  EXPECT_EQ(storedInt("play_spot_id_key"), -1);
  EXPECT_TRUE(homeState.buttonPlay->isEnabled());
}

struct RollCase {
  int spot;
  bool escaped;         // the roll is the spot's percentage, else one below it
  double fraction;      // where in the second the press falls
  const char* spotKey;  // the outcome key the spot writes, or none
};

class RollTest : public PlayMenuTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(RollTest, TheRollDecidesTheOutcomeAndItsKeys) {
  const RollCase c = GetParam();
  const int percent = ValueManager::getEngagedPerPlaySpot(c.spot);
  setStored("current_money_key", 5000);
  openSpot(c.spot);
  // A roll below the spot's percentage loses and a roll equal to it escapes, so each case presses
  // right beside that edge: at 20 percent, 19 is caught and 20 gets away. A spot at 0 percent can
  // have no losing case here, as the search for -1 would not end.
  const int wanted = c.escaped ? percent : percent - 1;
  moveToRoll([wanted](int r) { return r == wanted; }, c.fraction);
  tapPlay();
  // The default is the opposite of what is wanted, so a key that was not written fails too.
  EXPECT_EQ(store().getBoolForKey("play_spot_result_key", !c.escaped), c.escaped);
  const char* keys[] = {"engaged_play_spot_3_key", "engaged_play_spot_13_key",
                        "escaped_play_spot_4_key", "escaped_play_spot_8_key",
                        "escaped_play_spot_10_key"};
  for (const char* key : keys) {
    // Checks all five keys in each case, so an outcome that writes a neighbour's key is caught.
    // The null test comes first because a std::string cannot be compared with a null pointer.
    EXPECT_EQ(store().getBoolForKey(key), c.spotKey && std::string(key) == c.spotKey) << key;
  }
  if (c.escaped) {
    EXPECT_EQ(stored("hero_level_key"), 1u + ValueManager::getUpdateLevelPlaySpot(c.spot));
    EXPECT_EQ(store().getStringForKey("lost_money_key", "<none>"), "<none>");
  } else {
    EXPECT_EQ(stored("hero_level_key"), 1u);
    EXPECT_GE(stored("lost_money_key"), 5000u);
  }
}

// Spots 3 and 4 appear with both outcomes, to show that the other one leaves the spot's key alone.
// The fractions 0.1, 0.5 and 0.95 show that the roll hangs on the whole second: rounding 0.95 up
// would draw from the next one.
INSTANTIATE_TEST_SUITE_P(Spots, RollTest,
                         ::testing::Values(RollCase{3, true, 0.1, nullptr},
                                           RollCase{3, false, 0.95, "engaged_play_spot_3_key"},
                                           RollCase{13, false, 0.5, "engaged_play_spot_13_key"},
                                           RollCase{4, true, 0.5, "escaped_play_spot_4_key"},
                                           RollCase{8, true, 0.95, "escaped_play_spot_8_key"},
                                           RollCase{10, true, 0.1, "escaped_play_spot_10_key"},
                                           RollCase{4, false, 0.1, nullptr}));

TEST_F(PlayMenuTest, SpotOneAlwaysEscapes) {
  openSpot(1);
  moveToRoll([](int r) { return r == 0; });
  tapPlay();
  EXPECT_TRUE(store().getBoolForKey("play_spot_result_key"));
  EXPECT_EQ(stored("hero_level_key"), 2u);
}

struct LostCase {
  const char* before;  // stored lost money, or none
  unsigned long long money;
  const char* after;
};

class LostMoneyTest : public PlayMenuTest, public ::testing::WithParamInterface<LostCase> {};

TEST_P(LostMoneyTest, AddsTheCurrentMoneyAndStopsAtTheTop) {
  const LostCase c = GetParam();
  if (c.before) store().setStringForKey("lost_money_key", c.before);
  setStored("current_money_key", c.money);
  openSpot(3);
  moveToRoll([](int r) { return r < 20; });
  tapPlay();
  EXPECT_EQ(store().getStringForKey("lost_money_key", "<none>"), c.after);
}

// With no earlier loss and no money the key is still written, as 0. In the second case a plain sum
// would wrap round to 94; it must stop at the largest 64-bit number instead, and in the third it
// must stay there.
INSTANTIATE_TEST_SUITE_P(
    Cases, LostMoneyTest,
    ::testing::Values(LostCase{nullptr, 0, "0"},
                      LostCase{"18446744073709551610", 100, "18446744073709551615"},
                      LostCase{"18446744073709551615", 7, "18446744073709551615"}));

class LevelCapTest : public PlayMenuTest,
                     public ::testing::WithParamInterface<unsigned long long> {};

TEST_P(LevelCapTest, LevelStopsAtTheTop) {
  setStored("hero_level_key", GetParam());
  openSpot(15);
  moveToRoll([](int r) { return r >= 10; });
  tapPlay();
  EXPECT_EQ(stored("hero_level_key"), 999999u);
  EXPECT_EQ(ValueManager::getLevel(), 999999u);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelCapTest, ::testing::Values(999998ULL, 999999ULL));

TEST_F(PlayMenuTest, EscapedDateReturnsToTheScreenAsItWasLeft) {
  setStored("current_money_key", 100);
  // One point, so that the press leaves none and the recovery labels have something to show on the
  // return.
  openSpot(2, 1);
  // Raw pointers kept to prove that the same nodes are still there after the date: the home screen
  // waits under it and is not rebuilt.
  engine::Sprite* menu = homeState.viewPlay.get();
  engine::Sprite* dialog = homeState.spriteDetail.get();
  moveToRoll([](int r) { return r >= 5; });
  tapPlay();
  wait(0.3);
  EXPECT_FALSE(dateShowing());
  wait(0.2);
  ASSERT_TRUE(dateShowing());
  EXPECT_EQ(homeState.playRecoverLabel->isVisible(), false);
  driver().pressBack();  // nothing listens during the date
  wait(10.5);
  ASSERT_FALSE(dateShowing());
  EXPECT_EQ(homeState.viewPlay, menu);
  EXPECT_EQ(homeState.spriteDetail, dialog);
  EXPECT_TRUE(homeState.buttonPlay->isEnabled());
  EXPECT_FALSE(homeState.openedPlayRecoverLabel->isVisible());
  wait(0.7);
  EXPECT_TRUE(homeState.openedPlayRecoverLabel->isVisible());
  EXPECT_TRUE(homeState.openedPlayRecoverLabel2->isVisible());
  EXPECT_EQ(homeState.heroLevelLabel->getString(), ValueManager::getStrLevel());
  EXPECT_EQ(ValueManager::getLevel(), 3u);
  const unsigned long long money = home()->getCurrentMoney();
  EXPECT_GT(money, 100u);
  wait(1.0);
  EXPECT_GT(home()->getCurrentMoney(), money);
}

TEST_F(PlayMenuTest, LostDateTakesTheMoneyAtThePressAndShowsItAfterTheDate) {
  setStored("current_money_key", 100);
  setStored("lost_money_key", 7);
  openSpot(2, 1);
  moveToRoll([](int r) { return r < 5; });
  tapPlay();
  // The file as a kill right after the press leaves it: the whole outcome.
  EXPECT_EQ(inFile(savePath(), "current_money_key"), "0");
  EXPECT_EQ(inFile(savePath(), "lost_money_key"), "107");
  EXPECT_EQ(inFile(savePath(), "play_spot_stamina_key"), "0");
  EXPECT_EQ(inFile(savePath(), "play_spot_result_key"), "false");
  wait(0.3);
  EXPECT_EQ(moneyLabel(), yen(100));  // the date tells it first
  waitOutTheDate();
  // 0.3 + 0.5 + 10.5 + 0.7 s make up the 12 s; with one action at 1 a second that is about 12, and
  // 13 leaves room for one tick more.
  wait(0.7);
  // The 100 is gone; what is left is the income of the 12 s since the press.
  EXPECT_LE(home()->getCurrentMoney(), 13u);
  EXPECT_EQ(moneyLabel(), yen(home()->getCurrentMoney()));
  EXPECT_EQ(stored("lost_money_key"), 107u);
  EXPECT_FALSE(homeState.openedPlayRecoverLabel->isVisible());
}

enum class Dodge { kHistoryTab, kQuit };

void PrintTo(Dodge d, std::ostream* os) {
  *os << (d == Dodge::kHistoryTab ? "HistoryTab" : "Quit");
}

class DodgeTest : public PlayMenuTest, public ::testing::WithParamInterface<Dodge> {};

// Date!, back, back and away within 0.4 s, before the date has even shown.
TEST_P(DodgeTest, LeavingRightAfterALostDateKeepsNoMoney) {
  constexpr unsigned long long kMoney = 5'000'000;
  setStored("current_money_key", kMoney);
  setStored("total_money_key", 2 * kMoney);
  ownAction(1, 10);  // 10 a second: the money ticks on while leaving
  openSpot(2);
  moveToRoll([](int r) { return r < 5; });
  const double pressed = driver().now();
  tapPlay();
  // The first back closes the dialog and the second the menu, each with a frame of its own. From
  // the bare home screen the tab can be tapped, or a third back quits.
  driver().pressBack();
  driver().stepFrames(1);
  driver().pressBack();
  driver().stepFrames(1);
  if (GetParam() == Dodge::kHistoryTab) {
    tapAt(centreOf(homeState.tabHistory->getChildren().front()));
  } else {
    driver().pressBack();
    driver().stepFrames(1);
    EXPECT_TRUE(engine::Director::getInstance().isEnded());
  }
  // Guards the test itself: later than this the date could be on screen, and leaving before it
  // would no longer be what is tested.
  EXPECT_LT(driver().now() - pressed, 0.4);
  wait(1.0);
  EXPECT_FALSE(dateShowing());
  EXPECT_EQ(stored("lost_money_key"), kMoney);
  EXPECT_LT(stored("current_money_key"), 50u);  // income since the press only
  EXPECT_EQ(inFile(savePath(), "current_money_key"), std::to_string(stored("current_money_key")));
  if (GetParam() == Dodge::kHistoryTab) {
    EXPECT_TRUE(showing<HistoryScene>());
    EXPECT_TRUE(driver().hasText(yen(kMoney)));  // the lost total
    openHome();
    EXPECT_EQ(moneyLabel(), yen(stored("current_money_key")));
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, DodgeTest, ::testing::Values(Dodge::kHistoryTab, Dodge::kQuit));

TEST_F(PlayMenuTest, TwoDatesStartedWithinOneFramePlayOneAfterTheOther) {
  openSpot(1);
  // Both points are read up front, since no frame is stepped between the taps below; the reopened
  // dialog puts its button in the same place.
  const engine::Vec2 rowCentre = centreOf(row(1));
  const engine::Vec2 play = centreOf(homeState.buttonPlay->getChildren().front());
  // A press locks its own button, so the second one needs a new dialog: back closes the first and
  // the row opens another. Two of the three points are spent.
  driver().tap(play.x, play.y);
  driver().pressBack();
  driver().tap(rowCentre.x, rowCentre.y);
  driver().tap(play.x, play.y);
  EXPECT_EQ(stored("play_spot_stamina_key"), 1u);
  wait(0.5);
  ASSERT_TRUE(dateShowing());
  // 11.1 s after the taps the first date is over and the second is on; 21.7 s after them both are
  // over, as two dates take 20.8 s.
  wait(10.6);  // the first has popped; the second follows it at once
  ASSERT_TRUE(dateShowing());
  wait(10.6);
  ASSERT_FALSE(dateShowing());
  EXPECT_NE(homeState.viewPlay, nullptr);
  EXPECT_EQ(ValueManager::getLevel(), 3u);
}

TEST_F(PlayMenuTest, BackClosesTheDialogThenTheMenu) {
  openSpot(1, 0);
  store().setIntegerForKey("play_spot_time_key", static_cast<int>(driver().now()));
  // The menu's close area is off while the dialog lies over it, and the action tab stays off until
  // the menu itself is gone.
  EXPECT_FALSE(homeState.closeTabPlay->isEnabled());
  driver().pressBack();
  driver().stepFrames(1);
  EXPECT_EQ(homeState.spriteDetail, nullptr);
  ASSERT_NE(homeState.viewPlay, nullptr);
  EXPECT_TRUE(homeState.closeTabPlay->isEnabled());
  EXPECT_FALSE(homeState.tabAction->isEnabled());
  driver().pressBack();
  driver().stepFrames(1);
  EXPECT_EQ(homeState.viewPlay, nullptr);
  EXPECT_EQ(homeState.openedPlayTabLabel, nullptr);
  EXPECT_TRUE(homeState.tabAction->isEnabled());
  EXPECT_TRUE(homeState.playRecoverLabel->isVisible());
  EXPECT_TRUE(homeState.playRecoverLabel2->isVisible());
  EXPECT_EQ(homeState.playRecoverLabel->getString(), ValueManager::getStrRecoveryAllTime());
  EXPECT_FALSE(engine::Director::getInstance().isEnded());
}

TEST_F(PlayMenuTest, CloseAreaClosesTheMenu) {
  returningPlayer(2);
  openHome();
  openMenu();
  tapAt(engine::Vec2(121, 255));
  EXPECT_EQ(homeState.viewPlay, nullptr);
  EXPECT_EQ(countEffects("se/cancel.mp3"), 1);
  EXPECT_FALSE(homeState.playRecoverLabel->isVisible());
}

TEST_F(PlayMenuTest, TickBringsStaminaBackAndRefreshesThePictures) {
  returningPlayer(0);
  // One second past the 1200 a point takes, so the first tick of the home screen owes one.
  store().setIntegerForKey("play_spot_time_key", static_cast<int>(driver().now()) - 1201);
  openHome();
  EXPECT_TRUE(homeState.playRecoverLabel->isVisible());
  wait(1.05);
  EXPECT_EQ(stored("play_spot_stamina_key"), 1u);
  EXPECT_FALSE(homeState.playRecoverLabel->isVisible());
  EXPECT_FALSE(homeState.playRecoverLabel2->isVisible());
  EXPECT_TRUE(endsWith(picture(homeState.normalButtonTabPlay.get()), "tab/tab_play_1.png"));
  openMenu();
  store().setIntegerForKey("play_spot_time_key", static_cast<int>(driver().now()) - 1201);
  wait(1.05);
  EXPECT_EQ(stored("play_spot_stamina_key"), 2u);
  EXPECT_TRUE(endsWith(picture(homeState.viewPlay.get()), "home/menu/view_play_2.png"));
}

TEST_F(PlayMenuTest, TutorialArrowFollowsTheFirstDate) {
  openHome();  // a first home screen builds the tutorial
  ASSERT_NE(homeState.tutorialArrow, nullptr);
  homeState.tutorialId = 17;
  engine::Sprite* arrow = homeState.tutorialArrow.get();
  openMenu();
  EXPECT_EQ(arrow->getPosition(), engine::Vec2(150, 212));
  tapSpot(1);
  EXPECT_EQ(arrow->getPosition(), engine::Vec2(181, 34));
  EXPECT_TRUE(endsWith(picture(arrow), "tutorial/arrow_down.png"));
  tapPlay();
  EXPECT_FALSE(arrow->isVisible());
  waitOutTheDate();
  wait(0.7);
  EXPECT_TRUE(arrow->isVisible());
  EXPECT_EQ(arrow->getPosition(), engine::Vec2(49, 34));
  EXPECT_TRUE(endsWith(picture(arrow), "tutorial/arrow_down.png"));
  // This back closes the dialog that the date was started from; the one further down then closes
  // the menu.
  driver().pressBack();
  EXPECT_EQ(homeState.tutorialId, 18);

  homeState.tutorialId = 27;
  driver().pressBack();
  EXPECT_EQ(homeState.viewPlay, nullptr);
  EXPECT_EQ(arrow->getPosition(), engine::Vec2(92, 168));
  EXPECT_TRUE(endsWith(picture(arrow), "tutorial/arrow_right.png"));
}

}  // namespace
}  // namespace home_testing
