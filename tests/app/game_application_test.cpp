/*
 * Launches the real application under a driver that steps frames and moves the clock, then checks
 * what the launch leaves in the settings, the director, the log and the Java calls. The shared
 * fixture clears the flag address and collects log lines, and its derived fixtures add parameters
 * for the first screen, the flag answer, background trips and platform tables. Tests seed the
 * settings first, because the launch reads and overwrites them, and those that need a screen then
 * step frames until one runs. The last test uses no fixture and drives the entry points directly.
 */
#include "app/game_application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_entry.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/jni_bridge.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/title/title_scene.h"
#include "tests/platform/test_jvm.h"
#include "tests/support/game_fixture.h"
#include "tests/support/loopback_http.h"

namespace {

using Lines = std::vector<std::string>;

// Gives the first child of the running scene, or null when there is no scene or it is empty. A
// dynamic_cast of that null is null too, so the callers' checks fail cleanly instead of crashing.
engine::Node* runningLayer() {
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  if (!scene || scene->getChildren().empty()) return nullptr;
  return scene->getChildren().front();
}

class GameApplicationTest : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // FlagRequestTest sets this variable and leaves it set, so each test starts by removing it.
    unsetenv("ZARNET_FLAG_URL");
    // The sink captures the fixture, so TearDown has to remove it before the fixture is destroyed.
    engine::setLogSink([this](const std::string& tag, const std::string& line) {
      log_.push_back(tag + ": " + line);
    });
  }
  void TearDown() override {
    // The client goes first, while the sink and the log vector behind it still exist.
    engine::HttpClient::destroyInstance();
    engine::setLogSink(nullptr);
    GameFixture::TearDown();
  }

  // Frames until the first scene runs; the deadline only bounds a broken build.
  engine::Scene* waitForFirstScene() {
    // Measured in real time, because the answer comes over a real socket and not from the driver's
    // clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto& director = engine::Director::getInstance();
    while (!director.getRunningScene() && std::chrono::steady_clock::now() < deadline) {
      driver().stepFrames(1);
    }
    return director.getRunningScene();
  }

  std::vector<std::string> logLines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : log_) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // Stored lines have the form "tag: text", so the prefix must include the tag.
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }

  GameApplication app_;
  std::vector<std::string> log_;
};

TEST_F(GameApplicationTest, LaunchConfiguresTheEngineAndResetsPerLaunchKeys) {
  // The button, loaded and time-left keys get values the launch has to change, so a skipped reset
  // shows up in the checks below.
  store().setBoolForKey("key_is_enable_button_movie_ad", false);
  store().setBoolForKey("key_is_loaded_play_movie_ad", true);
  store().setIntegerForKey("tg_time_left_key", 17);
  store().setBoolForKey("is_visible_movie_ad_key", true);

  driver().launch(app_);

  auto& director = engine::Director::getInstance();
  // An exact comparison with the double nearest to 1/60, not a tolerance.
  EXPECT_EQ(director.getAnimationInterval(), 0.016666666666666666);
  EXPECT_FALSE(director.isDisplayStats());
  EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths(), (Lines{"image/hd"}));
  EXPECT_TRUE(store().getBoolForKey("key_is_enable_button_movie_ad"));
  EXPECT_FALSE(store().getBoolForKey("key_is_loaded_play_movie_ad"));
  EXPECT_TRUE(store().hasKey("tg_time_left_key"));
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(store().getIntegerForKey("tg_time_left_key", -1), 0);
  EXPECT_FALSE(store().hasKey("framesize_width"));  // desktop
  // Nothing is shown before the (missing) endpoint has been answered.
  EXPECT_EQ(director.getRunningScene(), nullptr);
}

// No endpoint deployed: answered at once as failed, nothing sent.
class FirstSceneTest : public GameApplicationTest, public ::testing::WithParamInterface<bool> {};

// The parameter says whether the player has been here before: true must open the home screen,
// false the title screen.
TEST_P(FirstSceneTest, WithoutFlagUrlTheFirstSceneOpensAtOnce) {
  const bool notFirst = GetParam();
  // The key is left absent for a new player, so the missing-key path is tested rather than a
  // stored false.
  if (notFirst) store().setBoolForKey("is_not_first_now_key", true);
  store().setBoolForKey("is_visible_movie_ad_key", true);

  driver().launch(app_);
  driver().stepFrames(2);

  engine::Scene* first = engine::Director::getInstance().getRunningScene();
  ASSERT_NE(first, nullptr);
  if (notFirst) {
    EXPECT_NE(dynamic_cast<HomeScene*>(runningLayer()), nullptr);
  } else {
    EXPECT_NE(dynamic_cast<TitleScene*>(runningLayer()), nullptr);
  }
  // Seeded true and read with a default of true, so only a stored false passes.
  EXPECT_FALSE(store().getBoolForKey("is_visible_movie_ad_key", true));
  // Code 0 is what gets logged when there was no HTTP answer at all.
  EXPECT_EQ(logLines("main: response code"), (Lines{"main: response code : 0"}));
  EXPECT_EQ(engine::HttpClient::getInstance()->pendingCount(), 0u);
  EXPECT_EQ(chekedRequest, 1);

  // A further second must not push another scene on top; the depth stays at 1.
  driver().advance(1.0);
  EXPECT_EQ(engine::Director::getInstance().sceneStackSize(), 1u);
  if (!notFirst) {
    EXPECT_EQ(engine::Director::getInstance().getRunningScene(), first);
  }
}

// Bool() yields false and true, which become the test names First and Later.
INSTANTIATE_TEST_SUITE_P(Start, FirstSceneTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Later" : "First"; });

struct FlagCase {
  const char* name;
  const char* path;  // "/hang": the server never answers and the read times out
  bool flag;
  // The status expected in the log line; 0 when the request ended without a response.
  long loggedCode;
};

class FlagRequestTest : public GameApplicationTest,
                        public ::testing::WithParamInterface<FlagCase> {};

// Runs against a live loopback server: the answer decides the stored flag, and the first screen
// must open exactly once whether the request succeeds, fails or times out.
TEST_P(FlagRequestTest, AnswerSetsTheFlagAndOpensTheGateOnce) {
  const FlagCase& c = GetParam();
  testing_support::LoopbackHttpServer server;
  setenv("ZARNET_FLAG_URL", server.url(c.path).c_str(), 1);
  engine::HttpClient::getInstance()->setTimeoutForConnect(1);
  engine::HttpClient::getInstance()->setTimeoutForRead(1);
  // The opposite of the expected flag, so the test fails if the answer never reaches the settings.
  store().setBoolForKey("is_visible_movie_ad_key", !c.flag);

  driver().launch(app_);
  // Only the hanging case can check this, as the other answers may already arrive during these
  // frames.
  if (std::string(c.path) == "/hang") {
    // No answer, no screen.
    driver().stepFrames(3);
    EXPECT_EQ(engine::Director::getInstance().getRunningScene(), nullptr);
  }
  engine::Scene* first = waitForFirstScene();

  ASSERT_NE(first, nullptr);
  EXPECT_NE(dynamic_cast<TitleScene*>(runningLayer()), nullptr);
  EXPECT_EQ(store().getBoolForKey("is_visible_movie_ad_key", !c.flag), c.flag);
  // One request in total, so a failed or timed-out answer is not retried.
  EXPECT_EQ(server.requestCount(), 1);
  EXPECT_EQ(logLines("main: response code"),
            (Lines{"main: response code : " + std::to_string(c.loggedCode)}));

  // Half a second later the same scene object must still be running, which rules out a second
  // opening of the gate.
  driver().advance(0.5);
  EXPECT_EQ(engine::Director::getInstance().getRunningScene(), first);
  EXPECT_EQ(engine::Director::getInstance().sceneStackSize(), 1u);
  EXPECT_EQ(chekedRequest, 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, FlagRequestTest,
                         ::testing::Values(FlagCase{"Ok", "/ok", true, 200},
                                           FlagCase{"NotFound", "/missing", false, 404},
                                           FlagCase{"Never", "/hang", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Background then foreground, with the home screen or another screen running.
class LifecycleTest : public GameApplicationTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The notification calls only (the home screen also asks for a video).
  static Lines notificationCalls(JNIEnv* env) {
    Lines out;
    // Other recorded calls are dropped here. The test below also uses this function just to empty
    // the record before the next step.
    for (const auto& line : test_jvm::takeCalls(env, test_jvm::kActivity)) {
      if (line.find("LocalNotification") != std::string::npos) out.push_back(line);
    }
    return out;
  }
};

// The parameter picks the home screen or the title screen. The credit must reach the stored money
// in both cases, and on the home screen also the figure that screen holds itself.
TEST_P(LifecycleTest, TimeAwayIsCreditedAndNotificationsCancelled) {
  const bool home = GetParam();
  // The test JVM has to be up before the launch, since the launch already cancels notifications
  // through Java.
  JNIEnv* env = test_jvm::start(ZARNET_TEST_JAVA_FULL);
  ASSERT_NE(env, nullptr);
  if (home) store().setBoolForKey("is_not_first_now_key", true);
  ValueManager::setValueULongLong("action_count_key_1", 10);
  ValueManager::setValueULongLong("current_money_key", 1000);
  ValueManager::setValueULongLong("total_money_key", 5000);
  store().setIntegerForKey("play_spot_stamina_key", 3);

  driver().launch(app_);
  ASSERT_NE(waitForFirstScene(), nullptr);
  EXPECT_EQ(notificationCalls(env),
            (Lines{"cancelLocalNotification 1", "cancelLocalNotification 2"}));
  // First launch: no saved time, so nothing was credited.
  EXPECT_EQ(ValueManager::getValueULongLong("current_money_key"), 1000u);
  // Loads the saved values that the rate is worked out from.
  ValueManager::loadStatus();
  const unsigned long long rate = ValueManager::getMoneyRate();
  // With a rate of 0 the credit checks below would pass without any money being paid.
  ASSERT_GT(rate, 0u);

  driver().enterBackground();
  EXPECT_FALSE(engine::Director::getInstance().isAnimating());
  // The time saved on the way out must be the driver's clock, because the credit is the difference
  // between it and the clock on return.
  EXPECT_EQ(store().getIntegerForKey("save_back_ground_time_key"),
            static_cast<int>(driver().now()));
  notificationCalls(env);  // the ones scheduled for the time away

  driver().moveWallClock(600);
  // Read after the trip to the background, so income saved by that step belongs to the starting
  // amount. At a rate of 10, the 600 s away must then add exactly 6000 to both sums.
  const unsigned long long money = ValueManager::getValueULongLong("current_money_key");
  const unsigned long long total = ValueManager::getValueULongLong("total_money_key");
  // Drops the launch and background lines, so the count below covers the return alone.
  log_.clear();
  driver().enterForeground();

  EXPECT_TRUE(engine::Director::getInstance().isAnimating());
  EXPECT_EQ(ValueManager::getValueULongLong("current_money_key"), money + rate * 600);
  EXPECT_EQ(ValueManager::getValueULongLong("total_money_key"), total + rate * 600);
  EXPECT_EQ(logLines("main: applicationWillEnterForeground").size(), 1u);
  EXPECT_EQ(notificationCalls(env),
            (Lines{"cancelLocalNotification 1", "cancelLocalNotification 2"}));
  // The home screen keeps its own amount, which must include the credit as well as the stored one.
  if (home) {
    auto* homeScene = dynamic_cast<HomeScene*>(runningLayer());
    ASSERT_NE(homeScene, nullptr);
    EXPECT_EQ(homeScene->getCurrentMoney(), money + rate * 600);
  }
  // Lets the screen run on after the return; nothing is asserted, it only has to survive the
  // frames.
  driver().stepFrames(2);
}

// The names follow the screen that is running: true is Home, false is Title.
INSTANTIATE_TEST_SUITE_P(Screens, LifecycleTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Home" : "Title"; });

// One row of the table: the platform and frame size going in, and the scale, design size and
// stored width expected after the launch.
struct PlatformCase {
  const char* name;
  engine::Platform platform;
  float width, height;
  float scale;         // expected content scale (1 = unchanged)
  bool designSet;      // 320 x 568 set by the launch
  int framesizeWidth;  // -1: not stored
};

class PlatformTableTest : public GameApplicationTest,
                          public ::testing::WithParamInterface<PlatformCase> {};

// Starts from known director values and checks which of them the launch replaces on each platform.
TEST_P(PlatformTableTest, ScreenFollowsThePlatform) {
  const PlatformCase& c = GetParam();
  engine::PlatformConfig config;
  config.platform = c.platform;
  config.language = "en";
  // Must come before the launch, which chooses its screen setup by platform.
  engine::setPlatformConfig(config);
  auto& director = engine::Director::getInstance();
  director.setFrameSize(engine::Size(c.width, c.height));
  // The scale of 1 and the design size of 100 x 200 are starting values. The design size differs
  // from 320 x 568, so a launch that leaves it alone can be told from one that sets it.
  director.setContentScaleFactor(1.f);
  director.setDesignResolutionSize(100.f, 200.f, engine::ResolutionPolicy::SHOW_ALL);

  driver().launch(app_);

  EXPECT_EQ(director.getContentScaleFactor(), c.scale);
  const engine::Size design = director.getDesignResolutionSize();
  EXPECT_EQ(design.width, c.designSet ? 320.f : 100.f);
  EXPECT_EQ(design.height, c.designSet ? 568.f : 200.f);
  // A negative width means the key must be absent, which reading it with a default could not show.
  if (c.framesizeWidth < 0) {
    EXPECT_FALSE(store().hasKey("framesize_width"));
  } else {
    EXPECT_EQ(store().getIntegerForKey("framesize_width"), c.framesizeWidth);
  }
}

// The fractional Android width of 1280.5 must be stored as 1280. The iPhone rows separate the two
// scales: 640 x 1136 gives 2 and 320 x 480 stays at 1. Desktop keeps the starting scale and design
// size.
INSTANTIATE_TEST_SUITE_P(
    Platforms, PlatformTableTest,
    ::testing::Values(
        PlatformCase{"Android1080", engine::Platform::ANDROID, 1080, 1920, 2.f, true, 1080},
        PlatformCase{"Android720High", engine::Platform::ANDROID, 1280.5f, 720, 2.f, true, 1280},
        PlatformCase{"IPhoneTall", engine::Platform::IPHONE, 640, 1136, 2.f, true, -1},
        PlatformCase{"IPhone480", engine::Platform::IPHONE, 320, 480, 1.f, true, -1},
        PlatformCase{"IPad", engine::Platform::IPAD, 768, 1024, 2.f, true, -1},
        PlatformCase{"Desktop", engine::Platform::DESKTOP, 640, 1136, 1.f, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the life of the single application object: created by the first init, kept by a second
// one, gone after shutdown.
TEST(AppEntry, CreatesTheOneApplicationAndHandsOverTheVm) {
  JNIEnv* env = test_jvm::start(ZARNET_TEST_JAVA_FULL);
  ASSERT_NE(env, nullptr);
  JavaVM* vm = engine::JniBridge::getJavaVM();
  // Cleared so that the later comparison with vm proves that the init call set it again.
  engine::JniBridge::setJavaVM(nullptr);
  std::vector<std::string> lines;
  // Only the tags are kept, as the check below is about who logged and how often.
  engine::setLogSink([&](const std::string& tag, const std::string&) { lines.push_back(tag); });

  zarnet_android_app_init(env, nullptr);
  auto* app = dynamic_cast<GameApplication*>(engine::Application::getInstance());
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(engine::JniBridge::getJavaVM(), vm);
  // Exactly one line with the tag main by the end of the first init.
  EXPECT_EQ(lines, (Lines{"main"}));

  // Called with a null environment, so it must also leave the stored VM as it was.
  zarnet_android_app_init(nullptr, nullptr);  // a second load keeps the one object
  EXPECT_EQ(engine::Application::getInstance(), app);
  EXPECT_EQ(engine::JniBridge::getJavaVM(), vm);

  zarnet_app_shutdown();
  EXPECT_EQ(engine::Application::getInstance(), nullptr);
  // A second shutdown, with no application left, has to be harmless.
  zarnet_app_shutdown();
  // The sink refers to the local vector, so it is removed before the test returns.
  engine::setLogSink(nullptr);
}

}  // namespace
