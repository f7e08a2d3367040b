/*
 * Checks how AudioManager turns the music switch and the player's state into device calls. The
 * calls pass through the SimpleAudio singleton to a RecordingAudioDevice, which notes them instead
 * of making sound. The switch is a stored setting that is read at each call, so a test flips it
 * between calls. Comparing the drained list of calls shows both what was started and what was left
 * out.
 */
#include "platform/audio_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/files.h"
#include "engine/settings.h"

namespace {

class AudioManagerTest : public ::testing::Test {
 protected:
  // The raw pointer is taken before the device is moved into the player, which owns it from then
  // on. Clearing the calls last removes whatever the change of device recorded.
  void SetUp() override {
    engine::FileUtils::getInstance().setAssetRoot(ZARNET_ASSET_DIR);
    engine::FileUtils::getInstance().setSearchPaths({});
    auto device = std::make_unique<engine::RecordingAudioDevice>();
    device_ = device.get();
    audio().reset();
    audio().setDevice(std::move(device));
    device_->calls.clear();
  }
  // Leaves the singleton with a silent device for later tests; device_ must not be used after
  // this.
  void TearDown() override {
    audio().reset();
    audio().setDevice(engine::createNullAudioDevice());
  }

  static engine::SimpleAudio& audio() { return engine::SimpleAudio::getInstance(); }
  static void setSwitch(bool on) {
    engine::Settings::getInstance().setBoolForKey("key_setting_is_play_music", on);
  }

  // "op file" per device call, with the asset root cut off.
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    const std::string root = std::string(ZARNET_ASSET_DIR) + "/";
    for (const auto& c : device_->calls) {
      // rfind with position 0 matches only at the start, so a path outside the asset root stays
      // whole.
      std::string path = c.path.rfind(root, 0) == 0 ? c.path.substr(root.size()) : c.path;
      // Operations without a file, such as stopMusic, are listed by name alone.
      out.push_back(path.empty() ? c.op : c.op + " " + path + (c.loop ? " loop" : ""));
    }
    // Emptying the list makes each call report only what happened since the last one.
    device_->calls.clear();
    return out;
  }

  engine::RecordingAudioDevice* device_ = nullptr;
};

using Calls = std::vector<std::string>;

// Without a flag the stored switch decides; a given flag overrides it both ways, so true plays
// even while the switch is off.
TEST_F(AudioManagerTest, EffectsFollowTheSwitchOrTheGivenFlag) {
  struct Case {
    bool switchOn;
    int form;  // 1: playSE(file); 2: playSE(true, file); 3: playSE(false, file)
    bool plays;
  } const cases[] = {
      {true, 1, true}, {false, 1, false}, {false, 2, true},
      {true, 2, true}, {true, 3, false},  {false, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "switch " << c.switchOn << " form " << c.form);
    setSwitch(c.switchOn);
    if (c.form == 1) AudioManager::playSE("se/click.mp3");
    if (c.form == 2) AudioManager::playSE(true, "se/click.mp3");
    if (c.form == 3) AudioManager::playSE(false, "se/click.mp3");
    if (!c.plays) {
      EXPECT_TRUE(device_->calls.empty());
      continue;
    }
    ASSERT_EQ(device_->calls.size(), 1u);
    // A reference into the recorded list, so it must be read before calls() empties that list.
    const auto& call = device_->calls[0];
    EXPECT_EQ(call.op, "playEffect");
    EXPECT_FALSE(call.loop);
    EXPECT_EQ(call.pitch, 1.f);
    EXPECT_EQ(call.pan, 0.f);
    EXPECT_EQ(call.gain, 1.f);
    // Also drains the list, so the next case again expects exactly one call.
    EXPECT_EQ(calls(), (Calls{"playEffect se/click.mp3"}));
  }
}

TEST_F(AudioManagerTest, SwitchOffStartsNothingAndSwitchingOnStartsTheTrack) {
  // The switch reads false until a screen applies its default.
  AudioManager::playBGM("bgm/bgm_default.mp3");
  AudioManager::resumeBGM("bgm/bgm_default.mp3");
  AudioManager::stopBGM();
  AudioManager::pauseBGM();
  EXPECT_TRUE(calls().empty());

  // Turning it on as the history screen does: nothing paused to resume, so the file starts.
  setSwitch(true);
  AudioManager::resumeBGM("bgm/bgm_default.mp3");
  AudioManager::playSE("se/click.mp3");
  EXPECT_EQ(calls(), (Calls{"playMusic bgm/bgm_default.mp3 loop", "playEffect se/click.mp3"}));
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

// While a track plays, playBGM and resumeBGM do nothing, even for another file. To change tracks a
// screen has to call stopBGM first.
TEST_F(AudioManagerTest, PlayBgmNeverChangesAPlayingTrack) {
  setSwitch(true);
  AudioManager::playBGM("bgm/bgm_opening.mp3");
  AudioManager::playBGM("bgm/bgm_default.mp3");
  AudioManager::playBGM("bgm/bgm_opening.mp3");
  AudioManager::resumeBGM("bgm/bgm_default.mp3");
  EXPECT_EQ(calls(), (Calls{"playMusic bgm/bgm_opening.mp3 loop"}));
  EXPECT_EQ(audio().currentMusic(), "bgm/bgm_opening.mp3");

  // Once stopped, the next track starts.
  AudioManager::stopBGM();
  AudioManager::playBGM("bgm/bgm_play.mp3");
  EXPECT_EQ(calls(), (Calls{"stopMusic", "playMusic bgm/bgm_play.mp3 loop"}));
}

// Pausing has to come before the switch is stored as off: with the switch off pauseBGM does
// nothing, and the track would play on. As stopBGM is skipped too, the pause outlasts screen
// changes.
TEST_F(AudioManagerTest, TrackPausedBySwitchingOffStaysPausedUntilSwitchedOn) {
  setSwitch(true);
  AudioManager::playBGM("bgm/bgm_default.mp3");
  calls();

  // Off: pause while the key is still true, then store false.
  AudioManager::pauseBGM();
  setSwitch(false);
  // Screen changes while off: their stops and starts are all skipped.
  AudioManager::stopBGM();
  AudioManager::playBGM("bgm/bgm_play.mp3");
  AudioManager::playSE("se/click.mp3");
  EXPECT_EQ(calls(), (Calls{"pauseMusic"}));
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());

  // On: the paused track resumes; nothing new starts.
  setSwitch(true);
  // Resumes the paused track, where the same call with nothing paused would start the file from
  // new.
  AudioManager::resumeBGM("bgm/bgm_default.mp3");
  EXPECT_EQ(calls(), (Calls{"resumeMusic"}));
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(audio().currentMusic(), "bgm/bgm_default.mp3");
}

// After a stop currentMusic still names the track, so it cannot tell whether music is playing;
// isBackgroundMusicPlaying does.
TEST_F(AudioManagerTest, StopKeepsTheTrackLoaded) {
  setSwitch(true);
  AudioManager::playBGM("bgm/bgm_ending.mp3");
  AudioManager::stopBGM();
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(audio().currentMusic(), "bgm/bgm_ending.mp3");
}

}  // namespace
