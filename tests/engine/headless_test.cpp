// The headless driver: virtual clock, frame stepping, launch and lifecycle
// hooks, label queries and node search.
#include "engine/headless.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

// Starting half a second past a whole one lets a test tell the driver's fractional now() from the
// whole seconds of WallClock::now(): 1000.5 against 1000. Rendering is off, so a test that needs
// pixels, like the screenshot one, builds its own options.
HeadlessOptions noRender() {
  HeadlessOptions o;
  o.render = false;
  o.startTime = 1000.5;
  return o;
}

// Logs each hook in the order it arrives. Launch also hands the director a scene, which is what
// gives the launch test a running scene to find after its first frame.
class RecordingApp : public Application {
 public:
  bool applicationDidFinishLaunching() override {
    calls.push_back("launch");
    Director::getInstance().runWithScene(Scene::create());
    return true;
  }
  void applicationDidEnterBackground() override { calls.push_back("background"); }
  void applicationWillEnterForeground() override { calls.push_back("foreground"); }
  std::vector<std::string> calls;
};

// Traces one clock through both kinds of movement. One second of frames takes 1000.5 to 1001.5,
// read as 1001, and six more frames make 1001.6. Moving the wall clock by 3600 then gives 4601.6,
// read as 4601, with the frame count still at 66.
TEST(HeadlessTest, FramesAndTheWallClockAdvanceTogether) {
  HeadlessDriver driver(noRender());
  Director& director = Director::getInstance();
  EXPECT_EQ(driver.now(), 1000.5);
  EXPECT_EQ(WallClock::now(), 1000);
  driver.advance(1.0);  // 60 frames of 1/60 s
  EXPECT_EQ(director.getTotalFrames(), 60u);
  EXPECT_NEAR(director.getTotalTime(), 1.0, 1e-9);
  EXPECT_NEAR(driver.now(), 1001.5, 1e-9);
  EXPECT_EQ(WallClock::now(), 1001);
  driver.advance(0.1);  // rounds to 6 frames
  EXPECT_EQ(director.getTotalFrames(), 66u);

  driver.moveWallClock(3600);  // time away: no frames
  EXPECT_EQ(director.getTotalFrames(), 66u);
  EXPECT_EQ(WallClock::now(), 4601);
}

// A double near 1.7e9 has steps of about 2.4e-7, so adding 1/60 over and over would drift, and a
// reading could fall a whole second short. Each second is therefore checked exactly.
TEST(HeadlessTest, WholeFramesAreExactSecondsOnTheWallClock) {
  HeadlessOptions options = noRender();
  options.startTime = 1.7e9;  // where summed frame steps lose bits
  HeadlessDriver driver(options);
  for (int second = 1; second <= 30; ++second) {
    driver.advance(1.0);
    ASSERT_EQ(WallClock::now(), 1'700'000'000 + second);
  }
  // 59 frames leave the clock at about 030.98, which still reads as 030; the sixtieth completes
  // the second.
  driver.stepFrames(59);
  EXPECT_EQ(WallClock::now(), 1'700'000'030);
  driver.stepFrames(1);
  EXPECT_EQ(WallClock::now(), 1'700'000'031);
  // Half a second back from 031 is 030.5. The whole-second reading drops to 030 while now() keeps
  // the fraction.
  driver.moveWallClock(-0.5);
  EXPECT_EQ(WallClock::now(), 1'700'000'030);
  EXPECT_DOUBLE_EQ(driver.now(), 1'700'000'030.5);
}

// Twenty moves of 1e9 ask for far more than the clock allows, so it holds at 4e9, and at -4e9 on
// the way back. Frames still count on from the upper stop, as the reading one second past it
// shows.
TEST(HeadlessTest, FarClockMovesStopAtTheLatestTimeEitherWay) {
  HeadlessOptions options = noRender();
  options.startTime = 1.7e9;
  HeadlessDriver driver(options);
  for (int i = 0; i < 20; ++i) driver.moveWallClock(1e9);
  EXPECT_EQ(WallClock::now(), 4'000'000'000);
  driver.advance(1.0);
  EXPECT_EQ(WallClock::now(), 4'000'000'001);
  for (int i = 0; i < 20; ++i) driver.moveWallClock(-1e9);
  EXPECT_EQ(WallClock::now(), -4'000'000'000);
  // -4e9 plus 5.7e9 is 1.7e9 again, so the excess of the stopped moves was dropped and not stored
  // up.
  driver.moveWallClock(5.7e9);  // still exact after the stops
  EXPECT_EQ(WallClock::now(), 1'700'000'000);
  EXPECT_DOUBLE_EQ(driver.now(), 1'700'000'000.0);
}

// A start of 1e300 fits no integer type, and converting such a double directly is undefined in
// C++. The start has to be brought into range before it is read as whole seconds.
TEST(HeadlessTest, StartTimesBeyondTheClockStartAtItsEnds) {
  for (double start : {1e300, -1e300}) {
    HeadlessOptions options = noRender();
    options.startTime = start;
    HeadlessDriver driver(options);
    EXPECT_EQ(WallClock::now(), start > 0 ? 4'000'000'000 : -4'000'000'000);
  }
}

// The inner scope ends the first driver before the game's own resolution is set. The second driver
// must then leave 480 by 320 alone; had it applied its default, the size would read 320 by 568.
// The default frame has two pixels to each design unit.
TEST(HeadlessTest, SetsTheScreenUnlessTheGameAlreadyDid) {
  {
    HeadlessDriver driver(noRender());
    EXPECT_EQ(Director::getInstance().getDesignResolutionSize(), Size(320, 568));
    EXPECT_EQ(Director::getInstance().getFrameSize(), Size(640, 1136));
  }
  Director::getInstance().setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
  HeadlessDriver driver(noRender());
  EXPECT_EQ(Director::getInstance().getDesignResolutionSize(), Size(480, 320));
}

// Whole call lists are compared, so a hook that came twice or out of order would fail as surely as
// a missing one. launch() itself runs no frame; the scene given in the launch hook is looked for
// only after a step.
TEST(HeadlessTest, LaunchAndLifecycleHooksReachTheApplication) {
  HeadlessDriver driver(noRender());
  RecordingApp app;
  driver.launch(app);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"launch"}));
  EXPECT_EQ(Director::getInstance().getTotalFrames(), 0u);  // no frame ran
  driver.stepFrames(1);
  EXPECT_NE(Director::getInstance().getRunningScene(), nullptr);
  driver.enterBackground();
  driver.enterForeground();
  EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "background", "foreground"}));
}

// Three labels are left out for different reasons: one is invisible, one has opacity 0 and one has
// no text. The two that remain come back in drawing order, not in the order they were added.
TEST(HeadlessTest, VisibleLabelsInDrawOrderAndNodeSearch) {
  HeadlessDriver driver(noRender());
  Scene* scene = Scene::create();
  Director::getInstance().runWithScene(scene);
  driver.stepFrames(1);
  Node* panel = Node::create();
  panel->setPosition(100, 200);
  scene->addChild(panel, 0, "panel");
  Label* front = Label::createWithSystemFont("front", "", 20);
  Label* back = Label::createWithSystemFont("back", "", 20);
  Label* hidden = Label::createWithSystemFont("hidden", "", 20);
  Label* clear = Label::createWithSystemFont("clear", "", 20);
  Label* empty = Label::createWithSystemFont("", "", 20);
  front->setPosition(10, 20);
  panel->addChild(front, 1, "title");
  // Added after "front" but with z -1 against 1, so it is drawn first and must be listed first.
  panel->addChild(back, -1);
  panel->addChild(hidden);
  panel->addChild(clear);
  panel->addChild(empty);
  hidden->setVisible(false);
  clear->setOpacity(0);

  const std::vector<LabelInfo> labels = driver.visibleLabels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text, "back");
  EXPECT_EQ(labels[1].text, "front");
  // The panel at (100, 200) plus the label's own (10, 20).
  EXPECT_EQ(labels[1].position, Vec2(110, 220));  // world position of the anchor point
  const Size size = front->getContentSize();
  EXPECT_EQ(labels[1].box.size, size);
  EXPECT_TRUE(driver.hasText("front"));
  EXPECT_FALSE(driver.hasText("hidden"));

  // "title" is a child of the panel and not of the scene, so the search has to go below the first
  // level.
  EXPECT_EQ(driver.findNode("title"), front);
  EXPECT_EQ(driver.findNode("panel"), panel);
  EXPECT_EQ(driver.findNode("nothing"), nullptr);
}

// The checks run after the inner scope has destroyed the driver. The virtual clock stood at 1000,
// so a reading above 1.6e9 can only come from the real one.
TEST(HeadlessTest, TeardownRestoresTheRealClockAndLeavesNothingRunning) {
  {
    HeadlessDriver driver(noRender());
    Director::getInstance().runWithScene(Scene::create());
    driver.stepFrames(1);
    EXPECT_EQ(WallClock::now(), 1000);
  }
  EXPECT_GT(WallClock::now(), 1'600'000'000);
  EXPECT_EQ(Director::getInstance().getRunningScene(), nullptr);
  EXPECT_EQ(Director::getInstance().getTotalFrames(), 0u);
  EXPECT_EQ(AutoreleasePool::size(), 0u);
}

// Seeding twice with 7 must repeat the same three numbers. Comparing the first two with each other
// rules out a generator that passes by returning a constant.
TEST(HeadlessTest, RandomRepeatsAfterTheSameSeedAndTakesATestSource) {
  HeadlessDriver driver(noRender());
  std::vector<std::uint32_t> first, second;
  Random::seed(7);
  for (int i = 0; i < 3; ++i) first.push_back(Random::next32());
  Random::seed(7);
  for (int i = 0; i < 3; ++i) second.push_back(Random::next32());
  EXPECT_EQ(first, second);
  EXPECT_NE(first[0], first[1]);
  Random::setSource([] { return 42u; });
  EXPECT_EQ(Random::next32(), 42u);
}

// Leaves render at its default, unlike noRender(). The sprite has the full 320 by 568 design size
// and its anchor at the corner, so it covers the screen from the origin and any pixel inside it
// should be red.
TEST(HeadlessTest, ScreenshotWritesThePictureOfTheCurrentFrame) {
  testing_support::TempDir dir;
  HeadlessOptions options;
  options.startTime = 1000;
  HeadlessDriver driver(options);
  Scene* scene = Scene::create();
  Sprite* red = Sprite::create();
  red->setTextureRect(Rect(0, 0, 320, 568));
  red->setColor(Color3B{255, 0, 0});
  red->setAnchorPoint(Vec2());
  scene->addChild(red);
  Director::getInstance().runWithScene(scene);
  driver.stepFrames(1);

  const std::string path = dir.file("shot.png");
  ASSERT_TRUE(driver.screenshot(path));
  std::ifstream in(path, std::ios::binary);
  // A PNG file starts with one non-text byte and then the letters "PNG", hence the comparison from
  // the second byte. The array is zeroed, so a failed read cannot match.
  char magic[4] = {};
  in.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  // The middle of the 640 by 1136 frame, given in pixels and not design units.
  const Color4B pixel = Director::getInstance().getRenderer()->pixelAt(320, 568);
  EXPECT_EQ(pixel.r, 255);
  EXPECT_EQ(pixel.g, 0);
}

}  // namespace
}  // namespace engine
