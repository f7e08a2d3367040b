/*
 * Calls the native wrappers for notifications, tweets, rewarded video and screen tracking, then
 * compares what the Java doubles recorded with the expected lines. The tests cover three setups:
 * no VM at all, a full set of Java classes, and a partial set. test_jvm::start keeps the first VM
 * of the process and ignores the class path of later calls, so the partial test sees its own
 * classes only if no other test started a VM before it. takeCalls empties a double's record, so
 * each comparison covers just the calls since the last take.
 */
#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

#include "engine/jni_bridge.h"
#include "platform/analytics.h"
#include "platform/local_notification.h"
#include "platform/native_launcher.h"
#include "tests/platform/test_jvm.h"

namespace {

using Lines = std::vector<std::string>;

// Every wrapper, as the game calls them.
void callEveryWrapper() {
  // PassesEveryArgumentToTheActivity compares the recorded lines in sequence, so a call added,
  // moved or changed here needs the same edit in its expected list.
  LocalNotification::show("Stamina is full!", 3600, 2);
  LocalNotification::cancel(1);
  NativeLauncher::openTweetDialog("I earned 1,234 yen", nullptr, false);
  NativeLauncher::requestRewardedVideo();
  NativeLauncher::playingVideoAd();
  GoogleAnalyticsTracker::sendScreen("HomeScene");
}

TEST(PlatformBridge, WithoutVmEveryCallIsSkipped) {
  // With a VM already set, the calls below would go through to Java and the skipping would not be
  // tested.
  ASSERT_EQ(engine::JniBridge::getJavaVM(), nullptr);
  callEveryWrapper();
  EXPECT_EQ(engine::JniBridge::getEnv(), nullptr);
}

TEST(PlatformBridge, PassesEveryArgumentToTheActivity) {
  JNIEnv* env = test_jvm::start(ZARNET_TEST_JAVA_FULL);
  ASSERT_NE(env, nullptr);

  callEveryWrapper();
  // The double's playingVideoAd throws; nothing may be left pending.
  EXPECT_FALSE(env->ExceptionCheck());
  // These calls come after the throwing playingVideoAd, so their recorded lines also show that the
  // bridge still works after a Java exception.
  NativeLauncher::openTweetDialog("with a link", "https://example.org/z", true);
  LocalNotification::show("", 0, 1);
  LocalNotification::show("¥ 円 ünïcode", -5, 2);
  // Beyond modified UTF-8: an emoji, and a stray byte that becomes U+FFFD.
  NativeLauncher::openTweetDialog("1,000 coins 🎉", "bad \xff byte", false);

  EXPECT_EQ(test_jvm::takeCalls(env, test_jvm::kActivity),
            (Lines{
                "showLocalNotification \"Stamina is full!\" 3600 2",
                "cancelLocalNotification 1",
                "tweet \"I earned 1,234 yen\" <null> false",
                "requestRewardedVideo",
                "playingVideoAd",
                "tweet \"with a link\" \"https://example.org/z\" true",
                "showLocalNotification \"\" 0 1",
                "showLocalNotification \"¥ 円 ünïcode\" -5 2",
                "tweet \"1,000 coins 🎉\" \"bad \uFFFD byte\" false",
            }));
  // Screen names land on a different class from the other calls, so they have a record of their
  // own.
  EXPECT_EQ(test_jvm::takeCalls(env, test_jvm::kAppActivity), (Lines{"sendScreen \"HomeScene\""}));
}

TEST(PlatformBridge, SendsEveryScreenName) {
  JNIEnv* env = test_jvm::start(ZARNET_TEST_JAVA_FULL);
  ASSERT_NE(env, nullptr);
  Lines expected;
  for (const char* name :
       {"TitleScene", "HomeScene", "HistoryScene", "AchievementScene", "StoryScene", "PlayScene"}) {
    GoogleAnalyticsTracker::sendScreen(name);
    expected.push_back(std::string("sendScreen \"") + name + "\"");
  }
  EXPECT_EQ(test_jvm::takeCalls(env, test_jvm::kAppActivity), expected);
}

TEST(PlatformBridge, MissingClassOrMethodIsSkippedWithoutPendingException) {
  JNIEnv* env = test_jvm::start(ZARNET_TEST_JAVA_PARTIAL);
  ASSERT_NE(env, nullptr);

  // AppActivity is absent; tweet and the videos are missing; the notification
  // method has another signature. -Xcheck:jni aborts on a misused exception.
  GoogleAnalyticsTracker::sendScreen("HomeScene");
  EXPECT_FALSE(env->ExceptionCheck());
  NativeLauncher::openTweetDialog("text", nullptr, false);
  EXPECT_FALSE(env->ExceptionCheck());
  NativeLauncher::requestRewardedVideo();
  NativeLauncher::playingVideoAd();
  LocalNotification::show("text", 10, 1);
  EXPECT_FALSE(env->ExceptionCheck());
  // What exists is still reached after the skipped calls.
  LocalNotification::cancel(2);

  // The exact match also shows that none of the skipped calls reached the activity double in some
  // other form.
  EXPECT_EQ(test_jvm::takeCalls(env, test_jvm::kActivity), (Lines{"cancelLocalNotification 2"}));
}

}  // namespace
