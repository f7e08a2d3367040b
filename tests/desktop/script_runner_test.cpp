// The headless script commands, run in-process against a probe scene, so each
// command is seen arriving as the engine event it stands for; and the host
// options reaching the engine.
#include "desktop/script_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "desktop/host.h"
#include "desktop/options.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/http.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "tests/support/temp_dir.h"

namespace {

// Each hook appends its name to `log`. The first test's touch and key listeners write to the same
// vector, so one ordered list shows how events of different kinds follow each other. Launching
// succeeds without setting up a scene, because the test runs its own.
class ProbeApp : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override { return true; }
  void applicationDidEnterBackground() override { log.push_back("background"); }
  void applicationWillEnterForeground() override { log.push_back("foreground"); }
  std::vector<std::string> log;
};

// Runs one script against a scene whose listeners write down what reaches them, then checks the
// order of the events, the number of frames played and where the clock ends.
TEST(ScriptRunnerTest, EachCommandReachesTheGameAsItsEvent) {
  ProbeApp app;
  std::vector<std::string>& log = app.log;
  // Moves stay out of `log`, so the drag's steps do not crowd the list compared at the end. Both
  // vectors live outside the block because the listeners hold references to them and they are read
  // after the driver is gone.
  std::vector<engine::Vec2> moves;
  {
    engine::HeadlessOptions options;
    options.render = false;
    // A fixed start, so the clock reading expected below can be worked out exactly.
    options.startTime = 1000.0;
    engine::HeadlessDriver driver(options);
    engine::Scene* scene = engine::Scene::create();
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
      log.push_back("began " + std::to_string(int(t->getLocation().x)) + " " +
                    std::to_string(int(t->getLocation().y)));
      return true;
    };
    touches->onTouchMoved = [&](engine::Touch* t, engine::Event*) {
      moves.push_back(t->getLocation());
    };
    touches->onTouchEnded = [&](engine::Touch* t, engine::Event*) {
      log.push_back("ended " + std::to_string(int(t->getLocation().x)) + " " +
                    std::to_string(int(t->getLocation().y)));
    };
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](engine::KeyCode key, engine::Event*) {
      if (key == engine::KeyCode::BACK) log.push_back("back");
    };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    engine::Director::getInstance().runWithScene(scene);
    driver.stepFrames(1);
    // Read after the first frame, so the difference below counts the script's frames alone.
    const auto frames0 = engine::Director::getInstance().getTotalFrames();

    std::vector<desktop::ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(
        desktop::parseScript("tap 10 20\n"
                             "drag 100 300 100 200 0.1   # six frames\n"
                             "back\n"
                             "wait 0.5\n"
                             "clock +3600\n"
                             "background\n"
                             "clock -600\n"
                             "foreground\n"
                             "quit\n"
                             "back\n",
                             commands, error))
        << error;
    EXPECT_EQ(desktop::runScript(commands, driver), 0);
    engine::HttpClient::destroyInstance();

    // At 60 frames a second the 0.1 s drag plays 6 frames and the 0.5 s wait plays 30. The tap,
    // the back key, the clock changes and the background and foreground commands add none.
    EXPECT_EQ(engine::Director::getInstance().getTotalFrames() - frames0, 6u + 30u);
    // 1000 + one frame before the script + 36 frames, then 3600 - 600 away.
    EXPECT_NEAR(driver.now(), 1000.0 + 37.0 / 60.0 + 3000.0, 1e-6);
  }
  // The script holds two `back` lines but one is logged: `quit` ends the run before the second,
  // although that line was parsed without error.
  EXPECT_EQ(log, (std::vector<std::string>{"began 10 20", "ended 10 20", "began 100 300",
                                           "ended 100 200", "back", "background", "foreground"}));
  // One move for each of the drag's frames. The last already lies on the end point, so the touch
  // is lifted where the final move left it.
  ASSERT_EQ(moves.size(), 6u);
  EXPECT_FLOAT_EQ(moves.back().y, 200.f);
}

// `texts` prints a label of several lines with "\n"; expect-text takes it so.
TEST(ScriptRunnerTest, ExpectTextMatchesWhatTextsPrints) {
  engine::HeadlessOptions options;
  options.render = false;
  engine::HeadlessDriver driver(options);
  engine::Scene* scene = engine::Scene::create();
  // The label holds a real line break, while the script lines below hold a backslash followed by
  // an n, since a script line cannot contain a break itself.
  scene->addChild(engine::Label::createWithSystemFont("first line\nsecond", "", 12));
  engine::Director::getInstance().runWithScene(scene);
  driver.stepFrames(1);
  // The second case gives just the label's first line and must fail with exit code 1: the text has
  // to match the whole label, not its beginning.
  for (const auto& [line, code] :
       {std::pair{"expect-text first line\\nsecond", 0}, std::pair{"expect-text first line", 1}}) {
    SCOPED_TRACE(line);
    std::vector<desktop::ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(desktop::parseScript(line, commands, error)) << error;
    EXPECT_EQ(desktop::runScript(commands, driver), code);
  }
  engine::HttpClient::destroyInstance();
}

// `await` lets real time pass for a writer on another thread, as the platform
// layer's, and gives up after its limit naming the line.
TEST(ScriptRunnerTest, AwaitPlaysOnUntilAnotherThreadWritesTheKey) {
  engine::HeadlessOptions options;
  options.render = false;
  engine::HeadlessDriver driver(options);
  engine::Director::getInstance().runWithScene(engine::Scene::create());
  auto& store = engine::Settings::getInstance();
  // A value left under this key could satisfy the first `await` at once, before the writer has
  // done anything.
  store.removeKey("await_probe");
  // The write comes after 200 ms of real time, well inside the 60 given to `await`, so a slow
  // machine still has plenty of room.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    store.setStringForKey("await_probe", "7");
  });
  std::vector<desktop::ScriptCommand> commands;
  std::string error;
  ASSERT_TRUE(desktop::parseScript("await await_probe 7 60\n", commands, error)) << error;
  // Compared after the run to show that the game kept playing during the wait instead of standing
  // still.
  const double before = engine::Director::getInstance().getTotalTime();
  EXPECT_EQ(desktop::runScript(commands, driver), 0);
  writer.join();
  EXPECT_GT(engine::Director::getInstance().getTotalTime(), before);
  commands.clear();
  // The key still holds 7 from the writer, so waiting for 8 has to run into its 0.1 limit and end
  // the script with code 1.
  ASSERT_TRUE(desktop::parseScript("await await_probe 8 0.1\n", commands, error)) << error;
  EXPECT_EQ(desktop::runScript(commands, driver), 1);
  store.removeKey("await_probe");
  // A missing limit, an extra word, a negative limit and one that is not a number are each turned
  // down while parsing, before anything runs.
  for (const char* bad : {"await k v\n", "await k v 1 2\n", "await k v -1\n", "await k v x\n"}) {
    commands.clear();
    EXPECT_FALSE(desktop::parseScript(bad, commands, error)) << bad;
  }
  engine::HttpClient::destroyInstance();
}

// Limits are checked when the script is parsed. A magnitude of 1e9 still passes for a wait, a
// clock change and a coordinate, while the larger numbers below are refused.
TEST(ScriptRunnerTest, NumbersBeyondWhatTheRunnerTakesAreRefused) {
  struct Case {
    const char* script;
    bool ok;
  };
  const Case cases[] = {
      {"wait 1e9\nclock -1e9\ntap -1e9 1e9\n", true},
      {"wait 1e10\n", false},
      {"clock +1e300\n", false},
      {"tap 1e39 0\n", false},  // past a float
      {"drag 0 0 0 0 2e9\n", false},
  };
  for (const Case& c : cases) {
    std::vector<desktop::ScriptCommand> commands;
    std::string error;
    EXPECT_EQ(desktop::parseScript(c.script, commands, error), c.ok) << c.script;
    // Each refused script is a single line, so its message must begin with that line's number.
    // Searching backwards from position 0 can match at the very start and nowhere else.
    if (!c.ok) {
      EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
    }
  }
}

// 1e9 seconds at 60 frames a second make 60,000,000,000 frames, far past the 2,147,483,647 a
// 32-bit int can hold, so the count has to be carried in a wider type. A wait of zero plays no
// frame.
TEST(ScriptRunnerTest, TheLongestWaitCountsItsFramesInFull) {
  EXPECT_EQ(desktop::framesOfWait(1e9, 1.0 / 60), 60'000'000'000);
  EXPECT_EQ(desktop::framesOfWait(0.5, 1.0 / 60), 30);
  EXPECT_EQ(desktop::framesOfWait(0, 1.0 / 60), 0);
}

// Follows options from the command line through `parseOptions` and `Host::configure` to the
// engine's own settings, then checks the seed and platform values at the parsing step alone.
TEST(HostOptionsTest, OptionsReachTheEngine) {
  testing_support::TempDir dir;
  desktop::Options options;
  std::string error;
  ASSERT_TRUE(desktop::parseOptions(
      {"--headless", "--script", "s.txt", "--save", dir.file("save.db"), "--assets", dir.path(),
       "--lang", "ko", "--platform", "ipad", "--now", "1700000000"},
      options, error))
      << error;
  EXPECT_EQ(options.now, 1700000000.0);
  {
    // The host lives in an inner block, so it is destroyed before the temporary folder that holds
    // its save.
    desktop::Host host(options);
    ASSERT_TRUE(host.configure(false));
    EXPECT_EQ(engine::getPlatformConfig().platform, engine::Platform::IPAD);
    EXPECT_EQ(engine::getPlatformConfig().language, "ko");
    EXPECT_FALSE(engine::getPlatformConfig().windowed);
    EXPECT_EQ(engine::FileUtils::getInstance().getAssetRoot(),
              std::filesystem::absolute(dir.path()).string());
    EXPECT_TRUE(std::filesystem::exists(dir.file("save.db")));
  }
  // The two ends of the unsigned 64-bit range: 18446744073709551615 is 2^64 - 1, which is zero
  // with all its bits flipped.
  for (const auto& [text, seed] :
       {std::pair{"0", std::uint64_t{0}}, std::pair{"18446744073709551615", ~std::uint64_t{0}}}) {
    desktop::Options o;
    ASSERT_TRUE(desktop::parseOptions({"--seed", text}, o, error)) << error;
    EXPECT_EQ(o.seed, seed) << text;
  }
  // Several of these would slip through a plain `strtoull`, which skips leading spaces, accepts a
  // sign and stops quietly at the point in 1.5. The long number is 2^64, one more than fits.
  for (const char* bad : {"", "-1", "+3", " 7", "1.5", "0x10", "18446744073709551616", "seven"}) {
    desktop::Options o;
    EXPECT_FALSE(desktop::parseOptions({"--seed", bad}, o, error)) << bad;
  }
  // The platform names map one to one.
  for (const auto& [name, platform] : {std::pair{"android", engine::Platform::ANDROID},
                                       std::pair{"iphone", engine::Platform::IPHONE},
                                       std::pair{"desktop", engine::Platform::DESKTOP}}) {
    desktop::Options o;
    ASSERT_TRUE(desktop::parseOptions({"--platform", name}, o, error)) << error;
    EXPECT_EQ(o.platform, platform) << name;
  }
}

}  // namespace
