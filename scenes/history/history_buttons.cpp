// History screen widgets: label and button factories, the chapter buttons,
// the sound switch and the replay of a chapter.
#include <functional>
#include <string>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "platform/audio_manager.h"
#include "scenes/history/history_scene.h"
#include "scenes/story/story_scene.h"
#include "text/localized_string.h"

namespace {

// Builds the history screen's labels and buttons and carries out what the buttons do. Both button
// factories go through wrapButton, which joins a picture, its pressed look and a callback made by
// bind from a table of member functions. Chapter buttons take their picture, title and enabled
// state from isChapterOpen, read when the button is built. A tap on an open chapter runs its
// numbered handler and then openStory, which saves the money and pushes the story screen on the
// next action step. The sound switch flips the stored setting and shows or hides the button lying
// over the off picture.
constexpr engine::Color3B kPressedTint{180, 180, 180};
// Also the last index of kStoryHandlers. This chapter opens through the all-achievements flag
// instead of an action, and has its own locked title.
constexpr int kExtraChapter = 15;

using Handler = void (HistoryScene::*)(engine::Ref*);

// Ties a createButton kind to the method it calls; a kind absent from the table gets no handler.
struct KindHandler {
  int kind;
  Handler handler;
};
constexpr KindHandler kButtonKinds[] = {
    {2, &HistoryScene::onClickCloseButton},
    {7, &HistoryScene::onClickButtonSound},
};

// Indexed directly by chapter id, so the order must run from 0 to 15 without gaps.
constexpr Handler kStoryHandlers[] = {
    &HistoryScene::onClickListStory0,  &HistoryScene::onClickListStory1,
    &HistoryScene::onClickListStory2,  &HistoryScene::onClickListStory3,
    &HistoryScene::onClickListStory4,  &HistoryScene::onClickListStory5,
    &HistoryScene::onClickListStory6,  &HistoryScene::onClickListStory7,
    &HistoryScene::onClickListStory8,  &HistoryScene::onClickListStory9,
    &HistoryScene::onClickListStory10, &HistoryScene::onClickListStory11,
    &HistoryScene::onClickListStory12, &HistoryScene::onClickListStory13,
    &HistoryScene::onClickListStory14, &HistoryScene::onClickListStory15,
};

std::string L(const std::string& key) { return LocalizedString(key.c_str(), ""); }

// Turns a member function into a callback. It keeps the bare scene pointer, so the callback must
// not run after the scene is destroyed. A null handler gives an empty function.
std::function<void(engine::Ref*)> bind(HistoryScene* scene, Handler handler) {
  if (!handler) return nullptr;
  return [scene, handler](engine::Ref* sender) { (scene->*handler)(sender); };
}

// Shared by all buttons here. The normal sprite must not be null, as the callers check it first;
// the anchor goes on the item, while the position goes on the menu around it.
engine::Menu* wrapButton(engine::Sprite* normal, char const* selected, bool tinted,
                         std::function<void(engine::Ref*)> action, int anchorX, int anchorY, int x,
                         int y) {
  engine::Sprite* pressed = engine::Sprite::create(selected);
  // When the pressed picture does not load, an empty sprite stands in, so the tint and the item
  // still have a node to work with.
  if (!pressed) pressed = engine::Sprite::create();
  if (tinted) pressed->setColor(kPressedTint);
  auto* item = engine::MenuItemSprite::create(normal, pressed, std::move(action));
  item->setAnchorPoint(engine::Vec2(static_cast<float>(anchorX), static_cast<float>(anchorY)));
  engine::Menu* menu = engine::Menu::createWithItem(item);
  menu->setPosition(static_cast<float>(x), static_cast<float>(y));
  return menu;
}

engine::Label* outlinedLabel(const std::string& text, float size, float anchorX, float anchorY,
                             float x, float y, int outlineWidth) {
  engine::Label* label =
      engine::Label::createWithSystemFont(text, ValueManager::getSystemFont(), size);
  label->enableOutline(engine::Color4B::BLACK, outlineWidth);
  label->setAnchorPoint(engine::Vec2(anchorX, anchorY));
  label->setPosition(x, y);
  return label;
}

// Chapter 0 is open from the start, chapter 15 depends on its flag, and those between need the
// action of the same id.
bool isChapterOpen(int id) {
  if (id == 0) return true;
  if (id == kExtraChapter) return ValueManager::getValueBool("is_get_all_achievement_key");
  return ValueManager::isGetAction(id);
}

// Chapter 3 gives history/button_story_3_act.png when open and history/button_story_3.png when
// locked.
std::string chapterPicture(int id) {
  const std::string stem = "history/button_story_" + std::to_string(id);
  return stem + (isChapterOpen(id) ? "_act.png" : ".png");
}

// The locked texts count from 1, hence id + 1: a locked chapter 3 uses
// PLAY_SPOT_DESCRIPTION_LOCKED_4. The extra chapter is tested first because it has a text of its
// own.
std::string chapterTitle(int id) {
  if (isChapterOpen(id)) return L("story_title_" + std::to_string(id));
  if (id == kExtraChapter) return L("story_title_15_locked");
  return L("PLAY_SPOT_DESCRIPTION_LOCKED_" + std::to_string(id + 1));
}

}  // namespace

// Returns null when the normal picture is missing, so callers must test the result before adding
// it. Kind 0 is the one kind whose pressed look is not tinted.
engine::Menu* HistoryScene::createButton(char const* normal, char const* selected, int anchorX,
                                         int anchorY, int x, int y, int kind) {
  engine::Sprite* normalSprite = engine::Sprite::create(normal);
  if (!normalSprite) return nullptr;
  Handler handler = nullptr;
  for (const KindHandler& row : kButtonKinds) {
    if (row.kind == kind) handler = row.handler;
  }
  return wrapButton(normalSprite, selected, kind != 0, bind(this, handler), anchorX, anchorY, x, y);
}

engine::Label* HistoryScene::createLabel(const std::string& text, float size, float anchorX,
                                         float anchorY, float x, float y) {
  return outlinedLabel(text, size, anchorX, anchorY, x, y, 1);
}

// Like createLabel but with an outline of 2 instead of 1.
engine::Label* HistoryScene::createLabelStory(const std::string& text, float size, float anchorX,
                                              float anchorY, float x, float y) {
  return outlinedLabel(text, size, anchorX, anchorY, x, y, 2);
}

// The id must be in 0..15, as it indexes kStoryHandlers unchecked. Returns null when the picture
// is missing, and the screen then leaves that chapter out.
engine::Menu* HistoryScene::createStoryButton(int anchorX, int anchorY, int x, int y, int id) {
  const std::string picture = chapterPicture(id);
  engine::Sprite* normal = engine::Sprite::create(picture);
  if (!normal) return nullptr;
  // Both states use the same picture, so the tint alone shows the press.
  engine::Menu* menu = wrapButton(normal, picture.c_str(), true, bind(this, kStoryHandlers[id]),
                                  anchorX, anchorY, x, y);
  // wrapButton puts exactly one item in the menu, so the first child is that item. The title is
  // added to it and so moves with the button.
  auto* item = dynamic_cast<engine::MenuItem*>(menu->getChildren().front());
  item->addChild(createLabelStory(chapterTitle(id), 13, 0, 0, 10, 40));
  // A locked chapter still shows its picture and hint; disabling the item keeps taps from reaching
  // openStory, which does not check the lock itself.
  if (!isChapterOpen(id)) item->setEnabled(false);
  return menu;
}

void HistoryScene::openStory(int id) {
  AudioManager::playSE("se/click.mp3");
  // One replay at a time: a second tap before the first chapter shows would
  // stack a second story screen over this one.
  if (storyPending_ || openedStory_) return;
  // Set before the action is queued and cleared when it runs; from then on openedStory_ takes over
  // the blocking.
  storyPending_ = true;
  auto& store = engine::Settings::getInstance();
  // The chapter id and the cleared first-show flag are stored before StoryScene::createScene runs
  // in the queued action.
  store.setIntegerForKey("for_story_action_id_key", id);
  store.setBoolForKey("is_first_show_story_key", false);
  runAction(
      engine::Sequence::create({engine::DelayTime::create(0), engine::CallFunc::create([this] {
                                  storyPending_ = false;
                                  // A kill during the chapter must not take the money shown before
                                  // it.
                                  saveMoneyCount();
                                  engine::Scene* story = StoryScene::createScene();
                                  openedStory_ = story;
                                  engine::Director::getInstance().pushScene(story, 1.0f);
                                })}));
}

// Serves both the on and the off button, which lie at the same spot with the on button added last.
void HistoryScene::onClickButtonSound(engine::Ref* sender) {
  (void)sender;
  if (ValueManager::getValueBool("key_setting_is_play_music")) {
    // Paused while the switch still reads on: the audio layer honours it.
    AudioManager::pauseBGM();
    ValueManager::setValueBool("key_setting_is_play_music", false);
  } else {
    // Here the setting is switched on before any audio call, the reverse of the order used for
    // pausing.
    ValueManager::setValueBool("key_setting_is_play_music", true);
    AudioManager::resumeBGM("bgm/bgm_default.mp3");
    AudioManager::playSE("se/click.mp3");
  }
  // Flipping is enough because the screen is built with the on button's visibility matching the
  // setting. The reference is empty when its picture did not load.
  if (buttonCoverMusic) buttonCoverMusic->setVisible(!buttonCoverMusic->isVisible());
}

// As the callback carries no chapter number, each chapter has its own method; its number must
// match both its place in kStoryHandlers and the id it passes.
void HistoryScene::onClickListStory0(engine::Ref*) { openStory(0); }
void HistoryScene::onClickListStory1(engine::Ref*) { openStory(1); }
void HistoryScene::onClickListStory2(engine::Ref*) { openStory(2); }
void HistoryScene::onClickListStory3(engine::Ref*) { openStory(3); }
void HistoryScene::onClickListStory4(engine::Ref*) { openStory(4); }
void HistoryScene::onClickListStory5(engine::Ref*) { openStory(5); }
void HistoryScene::onClickListStory6(engine::Ref*) { openStory(6); }
void HistoryScene::onClickListStory7(engine::Ref*) { openStory(7); }
void HistoryScene::onClickListStory8(engine::Ref*) { openStory(8); }
void HistoryScene::onClickListStory9(engine::Ref*) { openStory(9); }
void HistoryScene::onClickListStory10(engine::Ref*) { openStory(10); }
void HistoryScene::onClickListStory11(engine::Ref*) { openStory(11); }
void HistoryScene::onClickListStory12(engine::Ref*) { openStory(12); }
void HistoryScene::onClickListStory13(engine::Ref*) { openStory(13); }
void HistoryScene::onClickListStory14(engine::Ref*) { openStory(14); }
void HistoryScene::onClickListStory15(engine::Ref*) { openStory(15); }
