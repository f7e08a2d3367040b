#include "tests/support/game_fixture.h"

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "text/localized_string.h"

namespace testing_support {

void GameFixture::SetUp() {
  engine::Settings::getInstance().open(savePath());
  auto& files = engine::FileUtils::getInstance();
  files.setAssetRoot(ZARNET_ASSET_DIR);
  files.setSearchPaths({"image/hd"});
  files.clearMissedFiles();
  engine::PlatformConfig config;
  config.language = "en";
  engine::setPlatformConfig(config);
  engine::Random::seed(1);

  auto device = std::make_unique<engine::RecordingAudioDevice>();
  audio_ = device.get();
  auto& audio = engine::SimpleAudio::getInstance();
  audio.reset();
  audio.setDevice(std::move(device));

  engine::HeadlessOptions options;
  options.assetRoot = ZARNET_ASSET_DIR;
  // Rendering every frame would only slow the suite; screenshot() renders on demand.
  options.render = false;
  options.startTime = kStartTime;
  driver_ = std::make_unique<engine::HeadlessDriver>(options);
}

void GameFixture::TearDown() {
  driver_.reset();
  engine::SimpleAudio::getInstance().reset();
  engine::SimpleAudio::getInstance().setDevice(engine::createNullAudioDevice());
  audio_ = nullptr;
  engine::Settings::getInstance().close();
}

std::vector<engine::RecordingAudioDevice::Call>& GameFixture::audioCalls() { return audio_->calls; }

std::vector<std::string> GameFixture::effectsPlayed() {
  const std::string root = std::string(ZARNET_ASSET_DIR) + "/";
  std::vector<std::string> effects;
  for (const auto& call : audio_->calls) {
    if (call.op != "playEffect") continue;
    std::string path = call.path;
    if (path.rfind(root, 0) == 0) path.erase(0, root.size());
    effects.push_back(path);
  }
  return effects;
}

std::string GameFixture::missedAssetFiles() {
  std::string missed;
  for (const auto& name : engine::FileUtils::getInstance().getMissedFiles()) {
    if (name.rfind("fonts/", 0) == 0 || name.find('.') == std::string::npos) continue;
    missed += name + "\n";
  }
  return missed;
}

std::string GameFixture::missedStringKeys() {
  std::string missed;
  for (const auto& key : missingStringKeys()) missed += key + "\n";
  return missed;
}

void GameFixture::runScene(engine::Scene* scene) {
  engine::Director::getInstance().runWithScene(scene);
  driver_->stepFrames(1);
}

}  // namespace testing_support
