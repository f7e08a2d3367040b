// The desktop Java platform layer (the real jar), reached through the bridge.
#include <gtest/gtest.h>
#include <jni.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/jni_bridge.h"
#include "engine/settings.h"
#include "platform/local_notification.h"
#include "platform/native_launcher.h"
#include "tests/platform/test_jvm.h"
#include "tests/support/temp_dir.h"

namespace {

// Waits for the layer's own threads; the deadline only bounds a broken build.
bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool storedBool(const char* key) { return engine::Settings::getInstance().getBoolForKey(key); }

JNIEnv* startLayer() {
  JNIEnv* env =
      test_jvm::start(ZARNET_DESKTOP_JAR, {"-Dzarnet.videoLoadMs=50", "-Dzarnet.videoPlayMs=100"});
  if (env) engine::JniBridge::registerSettingsNatives();
  return env;
}

TEST(DesktopLayer, RewardedVideoLoadsThenPaysThroughTheStore) {
  ASSERT_NE(startLayer(), nullptr);

  NativeLauncher::requestRewardedVideo();
  ASSERT_TRUE(eventually([] { return storedBool("key_is_loaded_play_movie_ad"); }));
  EXPECT_FALSE(storedBool("key_is_get_coin_movie_ad"));

  NativeLauncher::playingVideoAd();
  NativeLauncher::playingVideoAd();  // a second tap while it plays changes nothing
  ASSERT_TRUE(eventually([] { return storedBool("key_is_get_coin_movie_ad"); }));
  EXPECT_TRUE(eventually([] { return !storedBool("key_is_loaded_play_movie_ad"); }));

  // The game clears the reward; with no video loaded, playing does nothing,
  // while a new request loads the next one.
  engine::Settings::getInstance().setBoolForKey("key_is_get_coin_movie_ad", false);
  NativeLauncher::playingVideoAd();
  NativeLauncher::requestRewardedVideo();
  ASSERT_TRUE(eventually([] { return storedBool("key_is_loaded_play_movie_ad"); }));
  EXPECT_FALSE(storedBool("key_is_get_coin_movie_ad"));
}

TEST(DesktopLayer, NotificationsGoToNotifySendAsArgumentsAndCancelDropsThem) {
  // A stand-in notify-send first on PATH that records its arguments, one per line.
  testing_support::TempDir dir;
  const std::string record = dir.file("calls.txt");
  const std::string tool = dir.file("notify-send");
  {
    std::ofstream script(tool);
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << record
           << "'\necho --- >> '" << record << "'\n";
  }
  ::chmod(tool.c_str(), 0755);
  const std::string path = dir.path().string() + ":" + std::getenv("PATH");
  setenv("PATH", path.c_str(), 1);
  ASSERT_NE(startLayer(), nullptr);

  const std::string hostile = "Full! $(touch " + dir.file("pwned") + "); `id` \"q\" -x";
  LocalNotification::show("dropped", 1, 1);
  LocalNotification::cancel(1);
  // Same delay, queued after the cancelled one: had it survived, it would come first.
  LocalNotification::show(hostile, 1, 2);
  ASSERT_TRUE(eventually([&] {
    std::ifstream in(record);
    return in &&
           std::string(std::istreambuf_iterator<char>(in), {}).find("---") != std::string::npos;
  }));

  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "--app-name=Zarnet\n--\nZarnet\n" + hostile + "\n---\n");
  struct stat st {};
  EXPECT_NE(::stat(dir.file("pwned").c_str(), &st), 0);
}

}  // namespace
