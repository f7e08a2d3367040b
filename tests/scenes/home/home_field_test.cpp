// The tap field and the heroine.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <ostream>
#include <vector>

#include "engine/clock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/particles.h"
#include "tests/scenes/home/home_fixture.h"
#include "tests/support/temp_dir.h"

namespace home_testing {
namespace {

// CAN_CLEANING and the heroine's button both affect what a tap does, so the plain taps land at one
// spot clear of her.
constexpr float kFieldX = 160, kFieldY = 450;  // on the field, away from the heroine

// Canvas positions of the sparkles on screen.
void collectSparkles(engine::Node* node, std::vector<engine::Vec2>& out) {
  // A node's position is relative to its parent, so the parent does the conversion. The search
  // starts from the scene, which is no particle system, so each sparkle found has a parent.
  if (auto* sparkle = dynamic_cast<engine::ParticleSystem*>(node)) {
    out.push_back(sparkle->getParent()->convertToWorldSpace(sparkle->getPosition()));
  }
  for (engine::Node* child : node->getChildren()) collectSparkles(child, out);
}

// Walks the scene afresh on each call, so the result is a snapshot. Call it again after a wait
// instead of keeping the old list.
std::vector<engine::Vec2> sparkles() {
  std::vector<engine::Vec2> out;
  collectSparkles(engine::Director::getInstance().getRunningScene(), out);
  return out;
}

using HomeFieldTest = HomeFixture;

TEST_F(HomeFieldTest, TapsPayTheTapValueCountAndRaiseTheirText) {
  returningPlayer();
  // The level is set both in the store and in ValueManager, so the saved and the live value agree
  // when the screen opens. At level 3 a tap pays 9, so three taps make 27.
  setStored("hero_level_key", 3);
  ValueManager::setLevel(3);
  openHome();
  const std::string rising = L("PLUS") + L("YEN_FRONT") + "9" + L("YEN_REAR");

  for (int i = 0; i < 3; ++i) driver().tap(kFieldX, kFieldY);
  EXPECT_EQ(moneyLabel(), yen(27));
  EXPECT_EQ(stored("tap_count_key"), 3u);
  EXPECT_EQ(countEffects("se/cleaning.mp3"), 3);
  const std::vector<engine::Vec2> shown = sparkles();
  ASSERT_EQ(shown.size(), 3u);
  for (const engine::Vec2& at : shown) {
    EXPECT_FLOAT_EQ(at.x, kFieldX);
    EXPECT_FLOAT_EQ(at.y, kFieldY);
  }

  // The rising text is the label of that text inside the field.
  auto risingY = [&]() {
    // The field starts at 238 on the canvas, so the height test passes over the same text shown
    // lower down. With three taps there are several such labels, and the first one found is
    // measured.
    for (const auto& info : driver().visibleLabels()) {
      if (info.text == rising && info.position.y >= 238) return info.position.y;
    }
    // No label that passes the test above can be at -1, so the value clearly means that the text
    // is gone.
    return -1.f;
  };
  EXPECT_FLOAT_EQ(risingY(), 238 + 210);
  // The text starts at 238 + 210 = 448. After 0.15 s it must have risen by less than 20, and after
  // 0.4 s in total it must be gone.
  wait(0.15);
  EXPECT_GT(risingY(), 238 + 210);
  EXPECT_LT(risingY(), 238 + 230);
  wait(0.25);
  EXPECT_EQ(risingY(), -1.f);
  wait(1.0);
  EXPECT_TRUE(sparkles().empty());  // each removes itself when done
}

// A damaged pack's sparkle that emits for good (duration -1).
TEST_F(HomeFieldTest, ASparkleThatNeverEndsIsStillTakenAway) {
  testing_support::TempDir damaged;
  // Read before the search paths change, so this is the real file and not the damaged one.
  const std::string good =
      engine::FileUtils::getInstance().getStringFromFile("image/hd/particle.plist");
  ASSERT_NE(good.find("<key>duration</key>"), std::string::npos);
  // Cuts the good file at its first closing dict tag and adds a second duration entry before
  // closing it again, which counts on the later entry taking effect. The stream is a temporary, so
  // the file is written out and closed when this statement ends.
  std::ofstream(damaged.file("particle.plist"))
      << good.substr(0, good.find("</dict>")) << "<key>duration</key><real>-1</real>\n</dict>\n"
      << "</plist>\n";
  returningPlayer();
  openHome();
  auto& files = engine::FileUtils::getInstance();
  const std::vector<std::string> before = files.getSearchPaths();
  std::vector<std::string> paths = before;
  // Put in front so that the damaged file is found before the real one of the same name.
  paths.insert(paths.begin(), damaged.path().string());
  files.setSearchPaths(paths);

  for (int i = 0; i < 5; ++i) driver().tap(kFieldX, kFieldY);
  wait(1.0);
  EXPECT_EQ(sparkles().size(), 5u);  // still emitting: the file's own sparkle is done by now
  wait(3.0);
  EXPECT_TRUE(sparkles().empty());
  // The search paths are shared by the whole program and the temporary folder goes away with this
  // test, so the old list is put back for the tests that follow.
  files.setSearchPaths(before);
}

struct TapCountCase {
  const char* name;
  unsigned long long before, after;
};

// Stable test names under ctest (the default prints padding bytes).
void PrintTo(const TapCountCase& c, std::ostream* os) { *os << c.name; }

class TapCountTest : public HomeFixture, public ::testing::WithParamInterface<TapCountCase> {};

// At kMax a further tap leaves the count where it is, and one below it the tap still counts, so
// the limit itself can be reached.
TEST_P(TapCountTest, CountStopsAtTheTop) {
  returningPlayer();
  setStored("tap_count_key", GetParam().before);
  openHome();
  driver().tap(kFieldX, kFieldY);
  EXPECT_EQ(stored("tap_count_key"), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Edges, TapCountTest,
                         ::testing::Values(TapCountCase{"FromZero", 0, 1},
                                           TapCountCase{"OneBelowTop", kMax - 1, kMax},
                                           TapCountCase{"AtTop", kMax, kMax}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OpenMenuCase {
  float y;
  bool canCleaning;
  bool isOpenMenu;
};

// Stable test names under ctest (the default prints padding bytes).
void PrintTo(const OpenMenuCase& c, std::ostream* os) {
  *os << "height " << c.y << (c.canCleaning ? "" : " with dialog");
}

class OpenMenuTest : public HomeFixture, public ::testing::WithParamInterface<OpenMenuCase> {};

TEST_P(OpenMenuTest, TouchHeightDecidesWhetherMenuRowsMayAct) {
  const OpenMenuCase c = GetParam();
  returningPlayer();
  openHome();
  // Starts from the opposite of the expected value, so the test passes only if the tap really sets
  // the flag.
  homeState.isOpenMenu = !c.isOpenMenu;
  homeState.CAN_CLEANING = c.canCleaning;
  driver().tap(160, c.y);
  EXPECT_EQ(homeState.isOpenMenu, c.isOpenMenu);
}

// The edge lies between 230, which still counts as the menu's area, and 231, which does not. It is
// the same with a dialog open, so CAN_CLEANING plays no part in it.
INSTANTIATE_TEST_SUITE_P(Heights, OpenMenuTest,
                         ::testing::Values(OpenMenuCase{230, true, true},
                                           OpenMenuCase{231, true, false},
                                           OpenMenuCase{230, false, true},
                                           OpenMenuCase{231, false, false},
                                           OpenMenuCase{500, true, false}),
                         [](const auto& info) {
                           return "Height" + std::to_string(static_cast<int>(info.param.y)) +
                                  (info.param.canCleaning ? "" : "WithDialog");
                         });

// Two taps land but only the one on the field pays and counts. The tap on the heroine adds
// nothing, and neither tap brings a sound or a sparkle.
TEST_F(HomeFieldTest, WithADialogOpenTapsStillPayButNeitherCleanNorWakeTheHeroine) {
  returningPlayer();
  openHome();
  openDialog();
  const engine::Vec2 heroine = heroineCentre();

  driver().tap(kFieldX, kFieldY);
  driver().tap(heroine.x, heroine.y);
  EXPECT_EQ(moneyLabel(), yen(1));
  EXPECT_EQ(stored("tap_count_key"), 1u);
  EXPECT_TRUE(effectsPlayed().empty());
  EXPECT_TRUE(sparkles().empty());
  EXPECT_TRUE(heroinePicture().ends_with("field_heroin_stand.png"));

  driver().pressBack();
  // Drops the sound of closing the dialog, so the cleaning sound must come from the new tap.
  clearAudio();
  driver().tap(kFieldX, kFieldY);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/cleaning.mp3"});
}

// Random draws come in pairs: x = 10 * (r1 % 18), y = 20 + 10 * (r2 % 4).
class HeroineTest : public HomeFixture {
 protected:
  // Replaces the random source with the queue below, so a test knows where she walks. An empty
  // queue gives 0, which sends her to x = 0, y = 20 when a test has set no draws.
  void SetUp() override {
    HomeFixture::SetUp();
    engine::Random::setSource([this] {
      if (draws.empty()) return 0u;
      const unsigned value = draws.front();
      draws.pop_front();
      return value;
    });
  }
  void TearDown() override {
    // The source refers to this fixture, so it is removed before the fixture is destroyed; a later
    // draw would otherwise read a queue that is gone.
    engine::Random::setSource(nullptr);
    HomeFixture::TearDown();
  }
  std::deque<unsigned> draws;
};

TEST_F(HeroineTest, MovesEveryFiveSecondsAndFlipsOnlyForStrictlyLargerX) {
  returningPlayer();
  openHome();
  // Her place inside the field is offset by (50, 238) on the canvas, so she starts at (75, 20).
  EXPECT_FLOAT_EQ(heroineCorner().x, 125);
  EXPECT_FLOAT_EQ(heroineCorner().y, 258);

  struct Step {
    unsigned r1, r2;
    float x, y;
    bool flipped;
  };
  // Draws of 17 and 0 give x = 10 * 17 = 170 and y = 20. A flip depends on the x of the move
  // before, and the first move is compared with 0, not with her starting x of 75.
  const Step steps[] = {
      {0, 0, 0, 20, false},    // equal to the start width 0
      {5, 1, 50, 30, true},    // to the right
      {23, 3, 50, 50, false},  // same x again: 23 % 18 = 5
      {2, 6, 20, 40, false},   // to the left
      {17, 0, 170, 20, true},
  };
  bool first = true;
  for (const Step& step : steps) {
    // Moves come every 5 s: the checks below take 2.1 s of each period.
    draws = {step.r1, step.r2};
    // After the first move, 2.9 s here and the 1.0 + 1.1 s of the checks add up to one period of 5
    // s, so each round begins as a move starts. Changing one wait means changing the others.
    wait(first ? 5.0 : 2.9);
    first = false;
    EXPECT_EQ(homeState.fieldHeroin->isFlippedX(), step.flipped) << step.x;
    EXPECT_TRUE(heroinePicture().ends_with("field_heroin_walk_a.png"));
    wait(1.0);
    EXPECT_TRUE(heroinePicture().ends_with("field_heroin_walk_a.png")) << "after 1 s";
    wait(1.1);
    EXPECT_FLOAT_EQ(heroineCorner().x, 50 + step.x);
    EXPECT_FLOAT_EQ(heroineCorner().y, 238 + step.y);
    EXPECT_TRUE(heroinePicture().ends_with("field_heroin_stand.png"));
  }
}

// She talks from 4 s to about 6.5 s, so the move due at 5 s falls inside the talk.
TEST_F(HeroineTest, TalkLocksTapsAndWalksForTwoAndAHalfSeconds) {
  returningPlayer();
  openHome();
  wait(4.0);
  const engine::Vec2 at = heroineCentre();

  driver().tap(at.x, at.y);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"se/click.mp3"});
  EXPECT_TRUE(heroinePicture().ends_with("field_heroin_talk.png"));

  // These draws would take her to x = 100, a corner at 150, so a move that was not skipped would
  // show in the check for 125 below.
  draws = {10, 2};
  wait(1.5);  // the 5 s move falls inside the talk and is skipped
  driver().tap(at.x, at.y);
  EXPECT_EQ(countEffects("se/click.mp3"), 1);
  EXPECT_TRUE(heroinePicture().ends_with("field_heroin_talk.png"));
  EXPECT_FLOAT_EQ(heroineCorner().x, 125);

  // Brings the time since the first tap to 2.6 s, just past the lock, so the next tap must start a
  // new talk.
  wait(1.1);
  EXPECT_TRUE(heroinePicture().ends_with("field_heroin_stand.png"));
  EXPECT_EQ(homeState.fieldBubble->isVisible(), false);
  driver().tap(at.x, at.y);
  EXPECT_EQ(countEffects("se/click.mp3"), 2);
  EXPECT_EQ(countEffects("se/cleaning.mp3"), 0);  // her button takes the touch
}

TEST_F(HeroineTest, TapDuringAMoveStopsHerWhereSheIs) {
  returningPlayer();
  openHome();
  draws = {17, 0};  // to (170, 20), from (75, 20)
  // The move starts at 5 s, so this is one second into it. The two asserts on x make sure that she
  // is really between her start at 125 and her goal at 220.
  wait(6.0);
  const engine::Vec2 corner = heroineCorner();
  ASSERT_GT(corner.x, 125);
  ASSERT_LT(corner.x, 220);
  // Read after the wait, because she has moved: the tap has to hit her where she is now.
  const engine::Vec2 at = heroineCentre();
  driver().tap(at.x, at.y);
  wait(0.5);  // the hop is over, the move does not resume
  // Only x is compared: this walk is level, from y = 20 to y = 20, so a move that went on would
  // show in x.
  EXPECT_FLOAT_EQ(heroineCorner().x, corner.x);
  EXPECT_TRUE(heroinePicture().ends_with("field_heroin_talk.png"));
}

}  // namespace
}  // namespace home_testing
