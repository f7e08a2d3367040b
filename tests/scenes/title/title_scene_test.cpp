// The title screen and the opening, and the first start through chapter 0 to
// the home screen.
#include "scenes/title/title_scene.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "scenes/home/home_scene.h"
#include "scenes/story/story_scene.h"
#include "tests/scenes/story/story_fixture.h"
#include "text/localized_string.h"

namespace testing_support {
namespace {

// Each test runs the title scene on the headless driver, moves time on with wait(), and judges the
// result by the stored keys, the opening label and the recorded audio calls.
class TitleSceneTest : public StoryFixture {
 protected:
  // A first start: the music default is not applied yet.
  void SetUp() override {
    // The keys are removed after the base set-up, so values it may have stored are gone too. A
    // test that needs other values sets them before it creates the scene.
    StoryFixture::SetUp();
    store().removeKey("key_setting_is_play_music");
    store().removeKey("key_is_first_wake_setting_music");
  }

  // The opening text is the only label of the title screen.
  engine::Label* openingLabel() {
    for (auto* child : runningLayer()->getChildren()) {
      if (auto* label = dynamic_cast<engine::Label*>(child)) return label;
    }
    return nullptr;
  }
  // Takes the first child of the running scene as its layer, or null when there is no scene or it
  // is empty. openingLabel() therefore needs a scene with a layer to be running.
  engine::Node* runningLayer() {
    auto* scene = engine::Director::getInstance().getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
  }
  template <class T>
  bool runningLayerIs() {
    return dynamic_cast<T*>(runningLayer()) != nullptr;
  }

  void tapScreen() {
    driver().tap(160, 40);  // on the opening picture and on the speech bubble
    driver().stepFrames(1);
  }
  // A missing key reads as -1, which keeps it apart from the 0 stored at the start of the opening.
  int progress() { return store().getIntegerForKey("opening_progress_key", -1); }
  int clicks() { return countEffect("se/click.mp3"); }

  // Taps through texts 1..10, each once the previous change has finished.
  void stepThroughOpening() {
    wait(1.5);
    // A failed ASSERT ends this helper but not the test that called it, so callers check
    // HasFatalFailure() right after. The 1.8 s wait matters because a tap during a text change
    // does not advance the opening.
    for (int number = 1; number <= 10; ++number) {
      tapScreen();
      wait(1.8);
      ASSERT_EQ(progress(), number);
      ASSERT_EQ(openingLabel()->getString(), text("opening_" + std::to_string(number)));
      ASSERT_EQ(openingLabel()->getOpacity(), 255);
    }
  }
};

TEST_F(TitleSceneTest, BuildAppliesMusicDefaultAndResetsTheOpeningKeys) {
  // Leftover values that differ from the expected ones, so the checks below cannot pass on
  // untouched keys.
  store().setIntegerForKey("opening_progress_key", 7);
  store().setIntegerForKey("for_story_action_id_key", 5);
  store().setBoolForKey("is_first_show_story_key", false);
  runScene(TitleScene::createScene());

  // The fallback is the opposite of the expected value, so a key that was not written fails the
  // check.
  EXPECT_TRUE(store().getBoolForKey("key_setting_is_play_music", false));
  EXPECT_TRUE(store().getBoolForKey("key_is_first_wake_setting_music", false));
  EXPECT_EQ(progress(), 0);
  EXPECT_EQ(store().getIntegerForKey("for_story_action_id_key", -1), 0);
  EXPECT_TRUE(store().getBoolForKey("is_first_show_story_key", false));
  EXPECT_PRED2(endsWith, musicPlaying(), "bgm/bgm_opening.mp3");

  auto* label = openingLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), text("opening_0"));
  EXPECT_EQ(label->getOpacity(), 0);
  EXPECT_EQ(label->getPosition(), engine::Vec2(160, 284 + 80));
  EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  EXPECT_EQ(label->getSystemFontName(), "GenShinGothic-Bold");
  EXPECT_EQ(label->getSystemFontSize(), 14);
  EXPECT_EQ(label->getWidth(), 280);
  EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
  wait(0.55);
  EXPECT_EQ(label->getOpacity(), 0);
  wait(0.95);  // 1.5 s
  EXPECT_EQ(label->getOpacity(), 255);

  // The whole opening picture is the tap area, up to its far corner.
  driver().tap(318, 566);
  driver().stepFrames(1);
  wait(1.8);
  EXPECT_EQ(progress(), 1);
}

TEST_F(TitleSceneTest, TapsOnlyClickWhileATextIsChanging) {
  runScene(TitleScene::createScene());
  clearAudio();
  wait(0.5);
  tapScreen();
  wait(0.8);  // 1.3 s: the first text is still settling
  tapScreen();
  EXPECT_EQ(clicks(), 2);
  wait(1.0);
  EXPECT_EQ(progress(), 0);
  EXPECT_EQ(openingLabel()->getString(), text("opening_0"));

  tapScreen();  // accepted: the text fades out, the next one comes in
  wait(0.5);
  tapScreen();  // during the change
  wait(0.5);
  EXPECT_EQ(progress(), 1);
  wait(0.8);
  EXPECT_EQ(progress(), 1);
  EXPECT_EQ(openingLabel()->getString(), text("opening_1"));
  // Two taps before the first text settled, the accepted one and one during the change make four
  // clicks, while progress moved by one.
  EXPECT_EQ(clicks(), 4);
}

TEST_F(TitleSceneTest, FirstStartPlaysOpeningAndChapter0ThenLandsOnHome) {
  runScene(TitleScene::createScene());
  stepThroughOpening();
  ASSERT_FALSE(HasFatalFailure());

  clearAudio();
  tapScreen();  // after the last text: leave
  wait(0.95);
  std::vector<float> volumes;
  // Rounding to one decimal removes the error of repeated float steps: 0.79999995 becomes 8 / 10,
  // which equals the literal 0.8f.
  for (const auto& call : audioCalls()) {
    if (call.op == "setMusicVolume") volumes.push_back(std::round(call.value * 10) / 10);
  }
  EXPECT_EQ(volumes, (std::vector<float>{0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f}));
  EXPECT_TRUE(runningLayerIs<TitleScene>());
  // Now 1.05 s after the tap: the volume is back at full for the next music.
  wait(0.1);
  EXPECT_FLOAT_EQ(engine::SimpleAudio::getInstance().getBackgroundMusicVolume(), 1.0f);
  wait(2.1);  // the 2 s fade
  ASSERT_TRUE(runningLayerIs<StoryScene>());
  // A stack of one shows that the story replaced the title scene instead of being pushed on top of
  // it.
  EXPECT_EQ(engine::Director::getInstance().sceneStackSize(), 1u);
  EXPECT_PRED2(endsWith, musicPlaying(), "bgm/bgm_default.mp3");
  auto pageText = [this] { return label("StoryMainLabel")->getString(); };
  EXPECT_EQ(pageText(), text("story_0_1"));

  // Page 1 is already up, so 25 taps reach page 26, and the tap after the loop leaves the chapter.
  for (int page = 2; page <= 26; ++page) {
    tapScreen();
    ASSERT_EQ(pageText(), text("story_0_" + std::to_string(page))) << page;
  }
  tapScreen();  // phase 27
  wait(3.1);
  EXPECT_TRUE(runningLayerIs<HomeScene>());
  EXPECT_EQ(engine::Director::getInstance().sceneStackSize(), 1u);
  EXPECT_PRED2(endsWith, musicPlaying(), "bgm/bgm_default.mp3");
}

TEST_F(TitleSceneTest, SoundOffPlaysNothingButStillStepsTheVolume) {
  // With the first-wake flag already set, building the scene must leave the stored music setting
  // alone.
  store().setBoolForKey("key_is_first_wake_setting_music", true);
  store().setBoolForKey("key_setting_is_play_music", false);
  runScene(TitleScene::createScene());
  EXPECT_FALSE(store().getBoolForKey("key_setting_is_play_music", true));
  stepThroughOpening();
  ASSERT_FALSE(HasFatalFailure());
  tapScreen();
  wait(0.55);
  // At 0.55 s the fifth step is the latest. The tolerance absorbs float error but still rejects
  // the neighbouring steps 0.4 and 0.6.
  EXPECT_NEAR(engine::SimpleAudio::getInstance().getBackgroundMusicVolume(), 0.5f, 0.051f);
  wait(3.0);
  EXPECT_TRUE(runningLayerIs<StoryScene>());
  EXPECT_TRUE(effects().empty());
  EXPECT_EQ(musicPlaying(), "");
}

}  // namespace
}  // namespace testing_support
