// Story screens in the headless engine: the generated pack's pictures and
// sounds with a string table in which every text reads as its own key, a base
// scene to push chapters over the way the home and history screens push them,
// and readers for the screen's nodes.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "scenes/story/story_scene.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_dir.h"
#include "text/localized_string.h"

namespace testing_support {

class StoryFixture : public GameFixture {
 protected:
  static constexpr float kWidth = 320;
  static constexpr float kHeight = 568;

  void SetUp() override {
    GameFixture::SetUp();
    auto& director = engine::Director::getInstance();
    director.setContentScaleFactor(2.0f);
    director.setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::SHOW_ALL);
    store().setBoolForKey("key_setting_is_play_music", true);
    store().setBoolForKey("key_is_first_wake_setting_music", true);

    for (const auto& entry : std::filesystem::directory_iterator(ZARNET_ASSET_DIR)) {
      if (entry.path().extension() == ".lproj") continue;
      std::filesystem::create_directory_symlink(entry.path(),
                                                root_.path() / entry.path().filename());
    }
    writeKeyEchoStrings(root_.path() / "en.lproj" / "Localizable.strings");
    engine::FileUtils::getInstance().setAssetRoot(root_.path().string());
    resetLocalizedStrings();
  }
  void TearDown() override {
    resetLocalizedStrings();
    GameFixture::TearDown();
  }

  static void writeKeyEchoStrings(const std::filesystem::path& file) {
    std::vector<std::string> keys = {"story_chara_name_hero", "story_chara_name_heroin",
                                     "story_chara_name_dog", "story_chara_name_dog_unnamed",
                                     "story_get_all_achivement"};
    for (int number = 0; number <= 10; ++number)
      keys.push_back("opening_" + std::to_string(number));
    for (int chapter = 0; chapter < 16; ++chapter) {
      for (int page = 1; page <= 40; ++page) {
        keys.push_back("story_" + std::to_string(chapter) + "_" + std::to_string(page));
      }
      keys.push_back("story_unlock_action_" + std::to_string(chapter));
      keys.push_back("story_unlock_play_" + std::to_string(chapter + 1));
    }
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file);
    for (const auto& key : keys) out << '"' << key << "\" = \"" << key << "\";\n";
  }

  // Pushes chapter over a plain base scene with the 1 s fade and waits it out.
  void pushChapter(int chapter, bool firstShowing) {
    if (!base_) {
      base_ = engine::Scene::create();
      runScene(base_);
    }
    store().setIntegerForKey("for_story_action_id_key", chapter);
    store().setBoolForKey("is_first_show_story_key", firstShowing);
    engine::Director::getInstance().pushScene(StoryScene::createScene(), 1.0f);
    wait(1.1);
  }

  // A tap on the speech bubble, then one frame.
  void tapStory() {
    driver().tap(160, 40);
    driver().stepFrames(1);
  }
  void tapStory(int times) {
    for (int i = 0; i < times; ++i) tapStory();
  }

  bool backOnBase() const { return engine::Director::getInstance().getRunningScene() == base_; }
  std::size_t sceneCount() const { return engine::Director::getInstance().sceneStackSize(); }

  engine::Label* label(const std::string& name) {
    return dynamic_cast<engine::Label*>(driver().findNode(name));
  }
  engine::Sprite* sprite(const std::string& name) {
    return dynamic_cast<engine::Sprite*>(driver().findNode(name));
  }
  static bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  }
  // The asset path the sprite shows, or "" without picture.
  std::string picture(const std::string& name) {
    auto* node = sprite(name);
    if (!node || !node->getTexture()) return "";
    return node->getTexture()->path();
  }
  bool shows(const std::string& name, const std::string& asset) {
    return endsWith(picture(name), asset);
  }
  std::string text(const std::string& key) { return LocalizedString(key.c_str(), ""); }

  // Music the engine is playing now ("" when none).
  std::string musicPlaying() {
    auto& audio = engine::SimpleAudio::getInstance();
    return audio.isBackgroundMusicPlaying() ? audio.currentMusic() : std::string();
  }
  // Effects played, as asset paths ("se/click.mp3").
  std::vector<std::string> effects() {
    const std::string root = root_.path().string() + "/";
    std::vector<std::string> played;
    for (auto effect : effectsPlayed()) {
      if (effect.rfind(root, 0) == 0) effect.erase(0, root.size());
      played.push_back(effect);
    }
    return played;
  }
  int countEffect(const std::string& file) {
    int count = 0;
    for (const auto& effect : effects()) count += effect == file ? 1 : 0;
    return count;
  }

  engine::Scene* base_ = nullptr;
  TempDir root_;
};

}  // namespace testing_support
