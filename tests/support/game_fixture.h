// A test fixture that runs the real engine headless over a fresh save: a temp
// SQLite settings file, the generated asset pack, English texts, a recording
// audio device, a seeded random source and a virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "tests/support/temp_dir.h"

namespace engine {
class Node;
}

namespace testing_support {

// The centre of a node on the canvas, in design units: where a tap presses it.
inline engine::Vec2 centreOf(engine::Node* node) {
  const engine::Size size = node->getContentSize();
  return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

class GameFixture : public ::testing::Test {
 protected:
  static constexpr double kStartTime = 1'700'000'000.0;  // a Tuesday, 22:13:20 UTC

  void SetUp() override;
  void TearDown() override;

  engine::HeadlessDriver& driver() { return *driver_; }
  // Calls made on the audio device since SetUp (or since clearAudio()).
  std::vector<engine::RecordingAudioDevice::Call>& audioCalls();
  void clearAudio() { audioCalls().clear(); }
  // Effects played, in order ("se/click.mp3", ...).
  std::vector<std::string> effectsPlayed();
  engine::Settings& store() { return engine::Settings::getInstance(); }
  std::string savePath() const { return dir_.file("save.db"); }

  // Runs scene as the first scene and lets one frame pass.
  void runScene(engine::Scene* scene);
  // Frames at 1/60 s.
  void wait(double seconds) { driver_->advance(seconds); }

  // Whether the running screen is a T (a scene holding one T layer).
  template <class T>
  static bool showing() {
    auto* scene = engine::Director::getInstance().getRunningScene();
    return scene && !scene->getChildren().empty() &&
           dynamic_cast<T*>(scene->getChildren().front()) != nullptr;
  }
  // Fails for every file and string key the game asked for and the pack lacks.
  static void expectNothingMissing();
  // The picture a sprite shows, as an asset path ("history/x.png"); "" for none.
  static std::string picturePath(engine::Node* node);

 private:
  TempDir dir_;
  std::unique_ptr<engine::HeadlessDriver> driver_;
  engine::RecordingAudioDevice* audio_ = nullptr;  // owned by SimpleAudio
};

}  // namespace testing_support
