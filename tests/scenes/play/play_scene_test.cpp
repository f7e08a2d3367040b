// The date scene over a base scene, pushed the way the home screen pushes it.
#include "scenes/play/play_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "tests/support/game_fixture.h"
#include "text/localized_string.h"

namespace testing_support {
namespace {

// Pushes the date scene over a base scene and checks its texts, pictures, positions and sounds at
// set moments of its timeline. A test calls startDate() once, then at() with rising times. Between
// those calls it reads the scene's global nodes, which are null again after the date pops, and the
// recorded audio calls. The date is over when the base scene is running again.
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A null sprite or one without a texture gives "", so a missing picture fails the comparison
// instead of crashing the test.
std::string picture(engine::Sprite* sprite) {
  return sprite && sprite->getTexture() ? sprite->getTexture()->path() : "";
}

std::string L(const std::string& key) { return LocalizedString(key.c_str(), ""); }

class PlaySceneTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    base_ = engine::Scene::create();
    runScene(base_);
  }

  // Starts the date at spot id; the clock of the timeline starts here.
  void startDate(int id, bool escaped, bool music = true) {
    // createScene() takes no arguments, so the spot, the outcome and the music setting go through
    // the store and must be written before it is called.
    store().setBoolForKey("key_setting_is_play_music", music);
    store().setIntegerForKey("play_spot_id_key", id);
    store().setBoolForKey("play_spot_result_key", escaped);
    engine::Director::getInstance().pushScene(PlayScene::createScene());
    driver().stepFrames(1);
    ASSERT_NE(engine::Director::getInstance().getRunningScene(), base_);
  }
  // Waits until the given moment of the timeline.
  void at(double seconds) {
    // Waits only for the difference: at(2.6) followed by at(3.6) waits 1.0 s. A plain wait() in
    // between would not be counted in elapsed_ and would shift all later moments.
    wait(seconds - elapsed_);
    elapsed_ = seconds;
  }
  bool dateRunning() { return engine::Director::getInstance().getRunningScene() != base_; }
  std::vector<float> volumes() {
    std::vector<float> out;
    for (const auto& call : audioCalls()) {
      if (call.op == "setMusicVolume") out.push_back(call.value);
    }
    return out;
  }
  std::vector<std::string> music() {
    std::vector<std::string> out;
    for (const auto& call : audioCalls()) {
      if (call.op == "playMusic" || call.op == "stopMusic") {
        // Keeps what follows the last slash. A path without one stays whole, because npos + 1
        // wraps to 0.
        out.push_back(call.op == "stopMusic" ? "stop" : call.path.substr(call.path.rfind('/') + 1));
      }
    }
    return out;
  }

  // Kept to tell by identity whether the date is still on top.
  engine::Scene* base_ = nullptr;
  double elapsed_ = 0;
};

TEST_F(PlaySceneTest, EscapedDateShowsTheDotsThenTheSpotsSuccessLines) {
  startDate(1, true);
  EXPECT_EQ(mainLabel1->getString(), L("PLAY_TEXT_START_1"));
  EXPECT_EQ(mainLabel2->getString(), "");
  EXPECT_TRUE(endsWith(picture(playIllust.get()), "event/play/play_event_1.jpg"));
  EXPECT_FALSE(playChara->isVisible());
  EXPECT_EQ(playHeroinSd, nullptr);

  const struct {
    double at;
    const char* dots;
    const char* hero;
  } kWalk[] = {{2.6, "PLAY_TEXT_DOT_1", "hero_walk_a.png"},
               {3.6, "PLAY_TEXT_DOT_2", "hero_walk_b.png"},
               {4.6, "PLAY_TEXT_DOT_3", "hero_walk_a.png"}};
  // The hero's starting x, so the first sample must already lie to its left and each later one
  // further left still.
  float lastX = 320;
  for (const auto& step : kWalk) {
    at(step.at);
    EXPECT_EQ(mainLabel1->getString(), L(step.dots)) << step.at;
    EXPECT_TRUE(endsWith(picture(playCharaSd.get()), step.hero)) << step.at;
    EXPECT_LT(playCharaSd->getPositionX(), lastX) << step.at;
    lastX = playCharaSd->getPositionX();
  }
  at(5.1);
  EXPECT_EQ(playCharaSd->getPosition(), engine::Vec2(-100, 170));

  at(5.6);
  EXPECT_TRUE(playChara->isVisible());
  EXPECT_TRUE(endsWith(picture(playChara.get()), "play_chara_success.png"));
  at(6.6);
  EXPECT_EQ(mainLabel1->getString(), L("PLAY_SUCCESS_TEXT_1"));
  EXPECT_EQ(mainLabel1->getColor(), engine::Color3B(55, 112, 165));
  at(7.6);
  EXPECT_EQ(mainLabel2->getString(), L("PLAY_SUCCESS_TEXT_LEVELUP_1"));
  EXPECT_EQ(mainLabel2->getColor(), engine::Color3B(55, 112, 165));
  EXPECT_FALSE(playBackgroundFailed->isVisible());
  // The list is in playing order, so this checks both the sequence and that nothing else sounded.
  EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{
                                 "se/play_beep.mp3", "se/play_beep.mp3", "se/play_beep.mp3",
                                 "se/jingle.mp3", "se/play_success.mp3", "se/play_success.mp3"}));
}

// Runs for two spots that must show identical failure lines, unlike the success lines, whose keys
// carry the spot's number.
class EngagedDateTest : public PlaySceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(EngagedDateTest, ShowsTheAngryHeroineAndTheSameFailureLinesEverywhere) {
  startDate(GetParam(), false);
  at(5.6);
  EXPECT_TRUE(playChara->isVisible());
  EXPECT_TRUE(endsWith(picture(playChara.get()), "play_chara_oko.png"));
  EXPECT_TRUE(endsWith(picture(playBubble.get()), "play_bubble_large_oko.png"));
  EXPECT_TRUE(playBackgroundFailed->isVisible());
  at(7.6);
  EXPECT_EQ(mainLabel1->getString(), L("PLAY_FAILED_TEXT_1"));
  EXPECT_EQ(mainLabel2->getString(), L("PLAY_FAILED_TEXT_2"));
  EXPECT_EQ(mainLabel1->getColor(), engine::Color3B(218, 5, 5));
  EXPECT_EQ(mainLabel2->getColor(), engine::Color3B(218, 5, 5));
  const std::vector<std::string> effects = effectsPlayed();
  // Skips the first three effects, the places the beeps take in the escaped date, and compares
  // only the failure sounds.
  EXPECT_EQ(std::vector<std::string>(effects.begin() + 3, effects.end()),
            (std::vector<std::string>{"se/play_failed_1.mp3", "se/play_failed_2.mp3",
                                      "se/play_failed_3.mp3"}));
}

INSTANTIATE_TEST_SUITE_P(Spots, EngagedDateTest, ::testing::Values(3, 10));

TEST_F(PlaySceneTest, SpotFifteenWalksTheHeroineAlongAboveEverything) {
  startDate(15, true);
  ASSERT_NE(playHeroinSd, nullptr);
  EXPECT_EQ(playHeroinSd->getPosition(), engine::Vec2(350, 170));
  EXPECT_EQ(playHeroinSd->getParent()->getChildren().back(), playHeroinSd.get());
  at(3.6);
  EXPECT_TRUE(endsWith(picture(playHeroinSd.get()), "field_heroin_walk_b.png"));
  // She keeps 30 units to his right all the way: 350 against 320 at the start, -70 against -100 at
  // the end.
  EXPECT_NEAR(playHeroinSd->getPositionX() - playCharaSd->getPositionX(), 30, 0.01);
  at(5.1);
  EXPECT_EQ(playHeroinSd->getPosition(), engine::Vec2(-70, 170));
  EXPECT_TRUE(endsWith(picture(playHeroinSd.get()), "field_heroin_walk_a.png"));
}

TEST_F(PlaySceneTest, TapsClickAndMakeOnlyTheWalkingHeroJump) {
  startDate(1, true);
  at(1.0);
  driver().tap(160, 300);
  at(1.2);
  // The walk has not begun at 1.2 s, so the tap must leave him exactly at his starting place.
  EXPECT_EQ(playCharaSd->getPosition(), engine::Vec2(320, 170));

  at(3.0);
  const float xBefore = playCharaSd->getPositionX();
  driver().tap(160, 300);
  at(3.15);
  // Sampled 0.15 s after the tap: ground 170 plus 80 is 250, with some slack for frames that miss
  // the exact peak.
  EXPECT_NEAR(playCharaSd->getPositionY(), 250, 3);  // the top of the 80-unit arc
  // The walk goes on during the jump, so he must also have moved left.
  EXPECT_LT(playCharaSd->getPositionX(), xBefore - 15);
  // A second tap in mid-air still lands on the ground.
  driver().tap(160, 300);
  at(3.7);
  EXPECT_EQ(playCharaSd->getPositionY(), 170);
  const std::vector<std::string> effects = effectsPlayed();
  // All three taps click, including the one that came too early to cause a jump.
  EXPECT_EQ(std::count(effects.begin(), effects.end(), "se/click.mp3"), 3);
}

TEST_F(PlaySceneTest, MusicFadesInNineStepsAndTheDatePopsAtTenPointFour) {
  engine::SimpleAudio::getInstance().playBackgroundMusic("bgm/bgm_default.mp3", true);
  // Drops the call that started the default music, so the record begins with what the date itself
  // does.
  clearAudio();
  startDate(2, true);
  EXPECT_EQ(music(), (std::vector<std::string>{"stop", "bgm_play.mp3"}));
  // This moment and 10.45 lie on either side of the pop at 10.4 s.
  at(10.35);
  EXPECT_TRUE(dateRunning());
  EXPECT_EQ(playFadeCover->getOpacity(), 250);
  at(10.45);
  EXPECT_FALSE(dateRunning());
  EXPECT_EQ(playBackground, nullptr);
  // Nine steps down by 0.1, then full volume again for the music that resumes.
  const std::vector<float> expected = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 1.0f};
  const std::vector<float> got = volumes();
  // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-4) << i;
  EXPECT_EQ(music(), (std::vector<std::string>{"stop", "bgm_play.mp3", "stop", "bgm_default.mp3"}));
}

TEST_F(PlaySceneTest, SoundOffPlaysNothingButTheVolumeStillEndsAtOne) {
  startDate(4, false, false);
  driver().tap(160, 300);
  at(10.45);
  EXPECT_FALSE(dateRunning());
  // The tap's click is silenced too, not only the date's own effects.
  EXPECT_TRUE(effectsPlayed().empty());
  EXPECT_TRUE(music().empty());
  // The nine fade steps and the final reset are still sent with the sound off.
  EXPECT_EQ(volumes().size(), 10u);
  EXPECT_FLOAT_EQ(engine::SimpleAudio::getInstance().getBackgroundMusicVolume(), 1.0f);
}

}  // namespace
}  // namespace testing_support
