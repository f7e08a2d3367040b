/*
 * Runs the opening as a tap-driven loop over a single label whose text is swapped while it is
 * faded out. init resets the stored progress to 0, builds the picture and the label, and hands
 * over to showFirstText. From there can_proceed_opening acts as a gate: timers open it, an
 * accepted tap closes it, and taps in between do nothing but click. proceedOpening adds one to
 * opening_progress_key per accepted tap until the last text is up, and the next tap calls
 * toStoryScene, which fades the music and replaces the scene.
 */
#include "scenes/title/title_scene.h"

#include <string>

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "platform/analytics.h"
#include "platform/audio_manager.h"
#include "scenes/story/story_scene.h"
#include "text/localized_string.h"

engine::NodeRef<engine::Label> openingLabel1;
// False while a text is fading, so that a tap cannot start a second swap over a running one.
bool can_proceed_opening = false;

namespace {

// Numbers run from 0, so 10 is the eleventh text.
constexpr int kLastOpeningText = 10;
// The plain delays in showFirstText and proceedOpening are built on this length (0.6 + 0.8 = 1.4,
// 0.9 + 0.8 = 1.7) and must change with it.
constexpr float kTextFadeSeconds = 0.8f;
constexpr float kToStoryFadeSeconds = 2.0f;
constexpr char const* kOpeningPicture = "event/story/story_bg_opening.png";

std::string openingText(int number) {
  return LocalizedString(("opening_" + std::to_string(number)).c_str(), "");
}

// A missing picture leaves an empty sprite rather than no node at all.
engine::Sprite* makeSprite(char const* file) {
  auto* sprite = engine::Sprite::create();
  sprite->setTexture(file);
  return sprite;
}

engine::Settings& store() { return engine::Settings::getInstance(); }

}  // namespace

engine::Scene* TitleScene::createScene() { return engine::sceneWithLayer(TitleScene::create()); }

TitleScene* TitleScene::create() { return engine::createAutoreleased<TitleScene>(); }

bool TitleScene::init() {
  if (!engine::Layer::init()) return false;
  const engine::Size win = engine::Director::getInstance().getWinSize();

  // The second key records that the default was applied, so a later launch does not overwrite the
  // player's own music setting.
  if (!store().getBoolForKey("key_is_first_wake_setting_music", false)) {
    store().setBoolForKey("key_setting_is_play_music", true);
    store().setBoolForKey("key_is_first_wake_setting_music", true);
  }

  GoogleAnalyticsTracker::sendScreen("TitleScene");
  AudioManager::playBGM("bgm/bgm_opening.mp3");

  // An interrupted opening starts again from its first text.
  store().setIntegerForKey("for_story_action_id_key", 0);
  store().setBoolForKey("is_first_show_story_key", true);
  // Must agree with the openingText(0) given to the label below, since taps count on from this
  // number.
  store().setIntegerForKey("opening_progress_key", 0);

  // The whole picture is the tap area.
  auto* item =
      engine::MenuItemSprite::create(makeSprite(kOpeningPicture), makeSprite(kOpeningPicture),
                                     [this](engine::Ref*) { proceedOpening(); });
  item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  auto* menu = engine::Menu::createWithItem(item);
  menu->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  menu->setPosition(win.width / 2, win.height / 2);
  // The menu spans the screen; its centre is the screen's centre.
  item->setPosition(menu->getContentSize().width / 2, menu->getContentSize().height / 2);
  addChild(menu);

  openingLabel1 = engine::Label::createWithSystemFont(openingText(0), "GenShinGothic-Bold", 14);
  openingLabel1->setWidth(280);
  openingLabel1->setHorizontalAlignment(engine::TextHAlignment::CENTER);
  openingLabel1->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  openingLabel1->setPosition(win.width * 0.5f, win.height * 0.5f + 80);
  // Starts transparent; the fade in showFirstText brings it up.
  openingLabel1->setOpacity(0);
  addChild(openingLabel1.get());

  showFirstText();
  return true;
}

void TitleScene::showFirstText() {
  openingLabel1->runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.6f), engine::FadeTo::create(kTextFadeSeconds, 255)}));
  runAction(engine::Sequence::create({engine::DelayTime::create(1.4f), engine::CallFunc::create([] {
                                        can_proceed_opening = true;
                                      })}));
}

void TitleScene::proceedOpening() {
  AudioManager::playSE("se/click.mp3");
  // Tested before the progress is advanced: at 10 the tap leaves, where another step would ask for
  // a text 11.
  if (can_proceed_opening &&
      store().getIntegerForKey("opening_progress_key", 0) == kLastOpeningText) {
    can_proceed_opening = false;
    toStoryScene();
    return;
  }
  if (!can_proceed_opening) return;

  can_proceed_opening = false;
  if (!openingLabel1) return;
  // The callback holds its own reference, so it tests and changes this screen's label even if the
  // file-level one has been reassigned by then.
  engine::NodeRef<engine::Label> label = openingLabel1;
  label->runAction(engine::FadeTo::create(kTextFadeSeconds, 0));
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.8f), engine::CallFunc::create([label] {
         // Runs at 0.8 s, when the old text has just faded out. The new one fades in from 0.9 s to
         // 1.7 s, and then the gate opens.
         const int next = store().getIntegerForKey("opening_progress_key", 0) + 1;
         store().setIntegerForKey("opening_progress_key", next);
         if (label) label->setString(openingText(next));
       })}));
  label->runAction(engine::Sequence::create(
      {engine::DelayTime::create(0.9f), engine::FadeTo::create(kTextFadeSeconds, 255)}));
  runAction(engine::Sequence::create({engine::DelayTime::create(1.7f), engine::CallFunc::create([] {
                                        can_proceed_opening = true;
                                      })}));
}

void TitleScene::toStoryScene() {
  auto& audio = engine::SimpleAudio::getInstance();
  // Nine timers started together: volume 0.9 at 0.1 s, 0.8 at 0.2 s, down to 0.1 at 0.9 s.
  for (int step = 1; step <= 9; ++step) {
    const float volume = 1.0f - 0.1f * static_cast<float>(step);
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.1f * static_cast<float>(step)),
         engine::CallFunc::create([&audio, volume] { audio.setBackgroundMusicVolume(volume); })}));
  }
  runAction(
      engine::Sequence::create({engine::DelayTime::create(1.0f), engine::CallFunc::create([&audio] {
                                  // The music stops before the volume returns to full, or its last
                                  // moment would be heard loud; the story scene is created after
                                  // both.
                                  AudioManager::stopBGM();
                                  audio.setBackgroundMusicVolume(1.0f);
                                  engine::Director::getInstance().replaceScene(
                                      StoryScene::createScene(), kToStoryFadeSeconds);
                                })}));
}
