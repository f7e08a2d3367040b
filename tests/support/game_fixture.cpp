/*
 * Puts the engine's process-wide singletons into a known state before each test and releases them
 * afterwards, since whatever one test leaves in them would reach the next. Setup prepares
 * settings, files, language, random source and audio first and creates the headless driver last;
 * teardown drops the driver first. The helpers then read back what the scene did through the
 * recorded audio calls, sprite textures and lists of missed assets.
 */
#include "tests/support/game_fixture.h"

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "game/income_meter.h"
#include "game/value_manager.h"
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
  engine::Label::setDefaultFont(ValueManager::getSystemFont());  // as the launch does
  engine::Random::seed(1);
  IncomeMeter::played().reset();  // a fresh run of the game, as a launch gives

  auto device = std::make_unique<engine::RecordingAudioDevice>();
  // The raw pointer has to be taken before the move below, which leaves device empty.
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

// SimpleAudio owns the recording device, so audio_ is cleared once another device has replaced it.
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
    // rfind with position 0 matches only at the start, so a path outside the asset root stays
    // whole.
    if (path.rfind(root, 0) == 0) path.erase(0, root.size());
    effects.push_back(path);
  }
  return effects;
}

void GameFixture::runScene(engine::Scene* scene) {
  engine::Director::getInstance().runWithScene(scene);
  driver_->stepFrames(1);
}

// A null node, a node that is no sprite and a sprite without a texture all give "".
std::string GameFixture::picturePath(engine::Node* node) {
  auto* sprite = dynamic_cast<engine::Sprite*>(node);
  if (!sprite || !sprite->getTexture()) return "";
  const std::string& path = sprite->getTexture()->path();
  const auto at = path.find("image/hd/");
  // 9 is the length of "image/hd/", so the result has the form used by gamePicturePaths().
  return at == std::string::npos ? path : path.substr(at + 9);
}

// Names are joined into one string so that a single failure shows all of them.
void GameFixture::expectNothingMissing() {
  std::string missedFiles;
  for (const auto& name : engine::FileUtils::getInstance().getMissedFiles()) {
    // A bare system font name is no file: the pack's default font draws it.
    if (name.find('.') == std::string::npos) continue;
    missedFiles += name + "\n";
  }
  EXPECT_EQ(missedFiles, "");
  std::string missedKeys;
  for (const auto& key : missingStringKeys()) missedKeys += key + "\n";
  EXPECT_EQ(missedKeys, "");
}

}  // namespace testing_support
