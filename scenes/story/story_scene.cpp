/*
 * Shows one story chapter page by page. init reads the chapter number from settings and builds
 * page 1; a tap then goes through proceedStory and a per-chapter method to proceedChapter, which
 * applies the phase's listed changes, sets its text and moves storyPhaseId on. The phase after the
 * last page starts an ending: the opening and the extra chapter have their own, the others use
 * onClickCloseButton, which may announce what was unlocked. storyPhaseId outlives the screen, so
 * each way out resets it to kFirstPhase, and left_ lets only one of them take effect. A settings
 * mark remembers a first showing that was broken off before its ending.
 */
#include "scenes/story/story_scene.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "platform/analytics.h"
#include "platform/audio_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/story/story_chapters.h"
#include "text/localized_string.h"

namespace {

// Further taps after the announcement started change nothing.
constexpr int kPhaseAfterEnding = 999;
constexpr int kOpeningChapter = 0;
// Gets an extra announcement after its two unlocks, and restarts the default music when it is
// left.
constexpr int kAllAchievementsChapter = 14;
constexpr int kExtraChapter = 15;
constexpr float kFontSize = 14;
constexpr engine::Rect kCoverRect(0, 0, 320, 700);

constexpr char kDefaultMusic[] = "bgm/bgm_default.mp3";
// The chapter of a first purchase whose first showing has not reached its
// ending yet; 0 for none.
constexpr char kUnfinishedKey[] = "pending_first_show_story_key";

engine::Settings& store() { return engine::Settings::getInstance(); }

std::string text(const std::string& key) { return LocalizedString(key.c_str(), ""); }

// The phase number doubles as the page number: chapter 3, phase 2 reads story_3_2.
std::string pageKey(int chapter, int phase) {
  return "story_" + std::to_string(chapter) + "_" + std::to_string(phase);
}

// Chapters 0 and 15 fall outside: they get no cut picture of their own and no unlock nodes, and
// are not accepted as an unfinished mark.
bool isActionChapter(int chapter) { return chapter >= 1 && chapter <= 14; }

// A missing picture leaves an empty sprite rather than no node at all.
engine::Sprite* makeSprite(const std::string& file) {
  auto* sprite = engine::Sprite::create();
  sprite->setTexture(file);
  return sprite;
}

// A coloured rectangle without a picture. The opacity decides how it starts: 255 for the white
// cover that is faded away later, 0 for the black one that is faded in.
engine::Sprite* makeCover(const engine::Color3B& color, std::uint8_t opacity,
                          const engine::Size& win) {
  auto* cover = engine::Sprite::create();
  cover->setTextureRect(kCoverRect);
  cover->setColor(color);
  cover->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  cover->setPosition(win.width / 2, win.height / 2);
  cover->setOpacity(opacity);
  return cover;
}

// Returns the base type, as delay does, so that both can stand in one list of steps for a
// Sequence.
engine::FiniteTimeAction* call(std::function<void()> fn) {
  return engine::CallFunc::create(std::move(fn));
}
engine::FiniteTimeAction* delay(float seconds) { return engine::DelayTime::create(seconds); }

// Running actions are stopped first, because a fade still in progress would overwrite the full
// opacity on its next update.
void showAtOnce(engine::Node* node) {
  node->stopAllActions();
  node->setOpacity(255);
}

void fadeOut(engine::Node* node, float seconds) {
  node->runAction(engine::FadeTo::create(seconds, 0));
}

using Script = void (StoryScene::*)();
// Indexed by chapter number, so the order matters. If kChapterCount grows without a new entry,
// this still compiles and leaves a null pointer at the end, which proceedStory would call.
constexpr Script kScripts[story::kChapterCount] = {
    &StoryScene::proceedStory_0,  &StoryScene::proceedStory_1,  &StoryScene::proceedStory_2,
    &StoryScene::proceedStory_3,  &StoryScene::proceedStory_4,  &StoryScene::proceedStory_5,
    &StoryScene::proceedStory_6,  &StoryScene::proceedStory_7,  &StoryScene::proceedStory_8,
    &StoryScene::proceedStory_9,  &StoryScene::proceedStory_10, &StoryScene::proceedStory_11,
    &StoryScene::proceedStory_12, &StoryScene::proceedStory_13, &StoryScene::proceedStory_14,
    &StoryScene::proceedStory_15,
};

}  // namespace

engine::Scene* StoryScene::createScene() { return engine::sceneWithLayer(StoryScene::create()); }

StoryScene* StoryScene::create() { return engine::createAutoreleased<StoryScene>(); }

bool StoryScene::init() {
  if (!engine::Layer::init()) return false;
  const engine::Size win = engine::Director::getInstance().getWinSize();
  const engine::Vec2 centre(win.width / 2, win.height / 2);
  const engine::Vec2 middleAnchor(0.5f, 0.5f);

  GoogleAnalyticsTracker::sendScreen("StoryScene");

  // A missing key gives 0, the opening chapter.
  storyId = store().getIntegerForKey("for_story_action_id_key", 0);
  // Only a first showing of the opening starts the default music here; other chapters, apart from
  // the extra one below, begin with whatever is already playing.
  if (store().getBoolForKey("is_first_show_story_key", false) && storyId == kOpeningChapter) {
    AudioManager::playBGM(kDefaultMusic);
  }

  StoryBackground = makeSprite(story::backgroundPicture(storyId));
  StoryBackground->setName("StoryBackground");
  StoryBackground->setAnchorPoint(middleAnchor);
  StoryBackground->setPosition(centre);
  addChild(StoryBackground.get());

  StoryChara = makeSprite("event/story/story_heroin_1.png");
  StoryChara->setName("StoryChara");
  StoryChara->setAnchorPoint(engine::Vec2(0, 0));
  StoryChara->setPosition(0, 0);
  StoryChara->setVisible(false);
  // Page 1 is built here and not through applyPhaseChange, so a chapter that opens with the
  // character in view has to be named here: 4 and 12 with the first picture, 11 with the third.
  if (storyId == 11) {
    StoryChara->setTexture("event/story/story_heroin_3.png");
    StoryChara->setVisible(true);
  } else if (storyId == 4 || storyId == 12) {
    StoryChara->setVisible(true);
  }
  addChild(StoryChara.get());

  // Chapters 0 and 15 load cut 1 only to have a valid picture. The sprite stays hidden until a
  // phase change turns the cut on, and a special change may replace its picture before that.
  const std::string cut = isActionChapter(storyId)
                              ? "event/story/story_cut_" + std::to_string(storyId) + ".jpg"
                              : std::string("event/story/story_cut_1.jpg");
  storyCutIllust = makeSprite(cut);
  storyCutIllust->setName("storyCutIllust");
  storyCutIllust->setAnchorPoint(middleAnchor);
  storyCutIllust->setPosition(centre);
  storyCutIllust->setVisible(false);
  addChild(storyCutIllust.get());

  // Added after the pictures but before the bubble and the labels, so page 1 can be read over full
  // white.
  if (storyId == kExtraChapter) {
    story15FadeCover = makeCover(engine::Color3B::WHITE, 255, win);
    story15FadeCover->setName("story15FadeCover");
    addChild(story15FadeCover.get());
    AudioManager::stopBGM();
    AudioManager::playBGM("bgm/bgm_ending.mp3");
  }

  // Both this bubble and the small button below are of kind 1, so a tap on either one turns the
  // page.
  createButton("event/story/story_bubble.png", "event/story/story_bubble.png", 0, 0, 0, 0, 1);
  // With the anchor at its right edge, the button ends 8 points short of the screen's right side:
  // at a width of 320 that is x = 312.
  createButton("event/story/button_story_proceed_small.png",
               "event/story/button_story_proceed_small.png", 1, 0, static_cast<int>(win.width) - 8,
               10, 1);

  const std::string font = ValueManager::getSystemFont();
  // The first page's speaker must be set here too, since phase changes start with phase 2.
  const bool heroineSpeaksFirst = storyId == 11 || storyId == 12 || storyId == kExtraChapter;
  StoryCharaName = engine::Label::createWithSystemFont(
      text(heroineSpeaksFirst ? "story_chara_name_heroin" : "story_chara_name_hero"), font,
      kFontSize, engine::Size(), engine::TextHAlignment::LEFT);
  StoryCharaName->setName("StoryCharaName");
  StoryCharaName->setTextColor(engine::Color4B::BLACK);
  StoryCharaName->setAnchorPoint(engine::Vec2(0, 0));
  StoryCharaName->setPosition(10, win.height - 449);
  addChild(StoryCharaName.get());

  StoryMainLabel =
      engine::Label::createWithSystemFont(text(pageKey(storyId, 1)), font, kFontSize,
                                          engine::Size(290, 0), engine::TextHAlignment::LEFT);
  StoryMainLabel->setName("StoryMainLabel");
  StoryMainLabel->setTextColor(engine::Color4B::BLACK);
  StoryMainLabel->setAnchorPoint(engine::Vec2(0, 1));
  StoryMainLabel->setPosition(10, win.height - 460);
  addChild(StoryMainLabel.get());

  // Added after the bubble, buttons and labels so that it darkens them all, but before the unlock
  // pictures and text, which therefore stay visible on the dark screen.
  storyFadeCover = makeCover(engine::Color3B::BLACK, 0, win);
  storyFadeCover->setName("storyFadeCover");
  addChild(storyFadeCover.get());

  // Without these nodes StoryUnlockLabel is empty, which onClickCloseButton takes as a sign to
  // skip the announcement.
  if (isActionChapter(storyId)) {
    StoryUnlockImageAction =
        makeSprite("home/action/action_large_" + std::to_string(storyId) + "_act.png");
    StoryUnlockImageAction->setName("StoryUnlockImageAction");
    StoryUnlockImageAction->setAnchorPoint(middleAnchor);
    StoryUnlockImageAction->setPosition(win.width / 2, win.height / 2 + 20);
    StoryUnlockImageAction->setOpacity(0);
    addChild(StoryUnlockImageAction.get());

    // The picture number is one ahead of the chapter: chapter 3 shows action 3 and play 4. The
    // text set in onClickCloseButton uses the same shift.
    StoryUnlockImagePlay =
        makeSprite("home/play/play_large_" + std::to_string(storyId + 1) + "_act.png");
    StoryUnlockImagePlay->setName("StoryUnlockImagePlay");
    StoryUnlockImagePlay->setAnchorPoint(middleAnchor);
    StoryUnlockImagePlay->setPosition(win.width / 2, win.height / 2 + 50);
    StoryUnlockImagePlay->setOpacity(0);
    addChild(StoryUnlockImagePlay.get());

    StoryUnlockLabel = engine::Label::createWithSystemFont(
        text("story_unlock_action_" + std::to_string(storyId)), font, kFontSize,
        engine::Size(300, 0), engine::TextHAlignment::CENTER);
    StoryUnlockLabel->setName("StoryUnlockLabel");
    StoryUnlockLabel->setTextColor(engine::Color4B::WHITE);
    StoryUnlockLabel->setAnchorPoint(engine::Vec2(0, 1));
    StoryUnlockLabel->setPosition(10, win.height - 380);
    StoryUnlockLabel->setOpacity(0);
    addChild(StoryUnlockLabel.get());
  }
  return true;
}

// Only kind 1 gets a callback; a button of another kind is drawn but does nothing. The anchors
// arrive as whole numbers, so a button can be placed by its edges but not by its centre.
void StoryScene::createButton(char const* normalImage, char const* pressedImage, int anchorX,
                              int anchorY, int x, int y, int kind) {
  auto* item = engine::MenuItemSprite::create(makeSprite(normalImage), makeSprite(pressedImage));
  if (kind == 1) item->setCallback([this](engine::Ref* sender) { proceedStory(sender); });
  item->setAnchorPoint(engine::Vec2(static_cast<float>(anchorX), static_cast<float>(anchorY)));
  item->setPosition(static_cast<float>(x), static_cast<float>(y));
  addChild(engine::Menu::createWithItem(item));
}

void StoryScene::proceedStory(engine::Ref*) {
  AudioManager::playSE("se/click.mp3");
  // A second tap in the frame that left the screen must not move the
  // program-wide phase on for the next chapter.
  if (left_) return;
  const int chapter = storyId;
  // The chapter number comes from settings, so it is checked before it indexes kScripts.
  if (chapter < 0 || chapter >= story::kChapterCount) return;
  (this->*kScripts[chapter])();
}

// kScripts needs a member function for each chapter; these pass their number on to the shared
// proceedChapter, where the real work is done.
void StoryScene::proceedStory_0() { proceedChapter(0); }
void StoryScene::proceedStory_1() { proceedChapter(1); }
void StoryScene::proceedStory_2() { proceedChapter(2); }
void StoryScene::proceedStory_3() { proceedChapter(3); }
void StoryScene::proceedStory_4() { proceedChapter(4); }
void StoryScene::proceedStory_5() { proceedChapter(5); }
void StoryScene::proceedStory_6() { proceedChapter(6); }
void StoryScene::proceedStory_7() { proceedChapter(7); }
void StoryScene::proceedStory_8() { proceedChapter(8); }
void StoryScene::proceedStory_9() { proceedChapter(9); }
void StoryScene::proceedStory_10() { proceedChapter(10); }
void StoryScene::proceedStory_11() { proceedChapter(11); }
void StoryScene::proceedStory_12() { proceedChapter(12); }
void StoryScene::proceedStory_13() { proceedChapter(13); }
void StoryScene::proceedStory_14() { proceedChapter(14); }
void StoryScene::proceedStory_15() { proceedChapter(15); }

// With 5 pages last is 6: taps at phases 2 to 5 show pages 2 to 5, and the tap at 6 starts the
// ending.
void StoryScene::proceedChapter(int chapter) {
  const int last = story::lastPhase(chapter);
  // Also turns away kPhaseAfterEnding, so taps during the announcement do nothing but click.
  if (storyPhaseId < story::kFirstPhase || storyPhaseId > last) return;
  if (storyPhaseId == last) {
    if (chapter == kOpeningChapter) {
      endOpeningChapter();
    } else if (chapter == kExtraChapter) {
      endExtraChapter();
    } else {
      // The close schedules leaveChapter at least 2.2 s ahead, so the 999 set on the next line is
      // in place for the whole announcement and the reset to kFirstPhase comes after it.
      onClickCloseButton(nullptr);
      storyPhaseId = kPhaseAfterEnding;
    }
    return;
  }
  // Most of a page's look carries over from the page before; a phase without an entry changes only
  // the text.
  if (const auto* change = story::findPhaseChange(chapter, storyPhaseId)) applyPhaseChange(*change);
  StoryMainLabel->setString(text(pageKey(chapter, storyPhaseId)));
  ++storyPhaseId;
}

// Each field has a value meaning no change and is handled on its own, so one phase can swap the
// speaker, the character and the cut at once.
void StoryScene::applyPhaseChange(const story::PhaseChange& change) {
  switch (change.special) {
    case story::Special::Background2:
      StoryBackground->setTexture("event/story/story_bg_2.jpg");
      break;
    case story::Special::EndingMusic:
      AudioManager::stopBGM();
      AudioManager::playBGM("bgm/bgm_ending.mp3");
      storyCutIllust->setTexture("event/story/story_bg_ending.jpg");
      break;
    case story::Special::WhiteCoverFade:
      // The white cover exists only in the extra chapter, hence the check.
      if (story15FadeCover) story15FadeCover->runAction(engine::FadeTo::create(1.0f, 0));
      storyCutIllust->setTexture("event/story/story_bg_extra.jpg");
      break;
    case story::Special::NoSpecial:
      break;
  }
  if (char const* picture = story::charaPicture(change.chara)) StoryChara->setTexture(picture);
  // show can only reveal the character; false leaves it as it is and does not hide it.
  if (change.show) StoryChara->setVisible(true);
  // Runs after the special changes, so a phase that replaces the cut's picture and turns the cut
  // on shows the new picture straight away.
  if (change.cut != story::Cut::SameCut)
    storyCutIllust->setVisible(change.cut == story::Cut::CutOn);
  if (char const* key = story::speakerKey(change.speaker)) StoryCharaName->setString(text(key));
}

// The mark stays until onClickCloseButton clears it for the same chapter, or
// unfinishedFirstShowing rejects it. 0 is reserved for no mark.
void StoryScene::markFirstShowing(int chapter) {
  store().setIntegerForKey(kUnfinishedKey, chapter);
}

// A valid mark is returned but not cleared, so asking again gives the same chapter until its
// ending has been reached.
int StoryScene::unfinishedFirstShowing() {
  const int chapter = store().getIntegerForKey(kUnfinishedKey, 0);
  if (chapter == 0) return 0;
  // Only a chapter the player has earned: an edited or damaged mark is dropped.
  if (!isActionChapter(chapter) || !ValueManager::isGetAction(chapter)) {
    store().setIntegerForKey(kUnfinishedKey, 0);
    return 0;
  }
  return chapter;
}

// The cover is dark after 0.2 + 1.6 = 1.8 s. A plain close leaves at 2.2 s; an announcement starts
// at 2.4 s, and the times noted beside the steps count from this call.
void StoryScene::onClickCloseButton(engine::Ref*) {
  storyFadeCover->runAction(
      engine::Sequence::create({delay(0.2f), engine::FadeTo::create(1.6f, 254)}));

  const bool firstShowing = store().getBoolForKey("is_first_show_story_key", false);
  // Every page has been read: a kill from here on does not show it again.
  if (firstShowing && store().getIntegerForKey(kUnfinishedKey, 0) == storyId) {
    store().setIntegerForKey(kUnfinishedKey, 0);
  }
  // A repeat showing, or a chapter without unlock nodes, leaves without the announcement.
  if (!firstShowing || !StoryUnlockLabel) {
    runAction(engine::Sequence::create({delay(2.2f), call([this] { leaveChapter(); })}));
    return;
  }

  // The steps run on this layer, but name its nodes weakly all the same.
  engine::NodeRef<engine::Label> label = StoryUnlockLabel;
  const int chapter = storyId;
  // One unlocked picture and the text: jingle, shown at once, faded after 1.6 s.
  auto unveil = [label](const engine::NodeRef<engine::Sprite>& image) {
    // Every call builds new action objects, so the two pictures do not share any, while both use
    // the one label.
    return std::vector<engine::FiniteTimeAction*>{
        call([image, label] {
          AudioManager::playSE("se/jingle.mp3");
          if (image) showAtOnce(image.get());
          if (label) showAtOnce(label.get());
        }),
        delay(1.6f),
        call([image, label] {
          if (image) fadeOut(image.get(), 0.8f);
          if (label) fadeOut(label.get(), 0.8f);
        }),
    };
  };
  std::vector<engine::FiniteTimeAction*> steps = {delay(2.4f)};
  for (auto* step : unveil(StoryUnlockImageAction)) steps.push_back(step);  // 2.4 .. 4.0
  steps.push_back(delay(1.0f));                                             // 5.0
  // The first text began fading at 4.0 s and is gone by 4.8 s, so changing it at 5.0 s is not
  // seen; it reappears with the second picture at 5.4 s.
  steps.push_back(call([label, chapter] {
    if (label) label->setString(text("story_unlock_play_" + std::to_string(chapter + 1)));
  }));
  steps.push_back(delay(0.4f));                                           // 5.4
  for (auto* step : unveil(StoryUnlockImagePlay)) steps.push_back(step);  // 5.4 .. 7.0
  if (chapter == kAllAchievementsChapter) {
    const float middle = engine::Director::getInstance().getWinSize().height / 2;
    // The second fade ends at 7.8 s, so at 8.0 s the same label is free to be moved to mid-height
    // and shown once more with the new text.
    steps.insert(steps.end(), {
                                  delay(1.0f),  // 8.0
                                  call([label, middle] {
                                    AudioManager::playSE("se/play_success.mp3");
                                    if (!label) return;
                                    label->setString(text("story_get_all_achivement"));
                                    label->setPosition(10, middle);
                                    showAtOnce(label.get());
                                  }),
                                  delay(1.6f),  // 9.6
                                  call([label] {
                                    if (label) fadeOut(label.get(), 1.2f);
                                  }),
                                  delay(1.2f),  // 10.8
                              });
  } else {
    // Leaves 0.4 s of dark after the 0.8 s fade that began at 7.0 s.
    steps.push_back(delay(1.2f));  // 8.2
  }
  // Must be the last step, since leaving pops the screen that runs this sequence.
  steps.push_back(call([this] { leaveChapter(); }));
  runAction(engine::Sequence::create(steps));
}

// A first showing replaces this scene with a new home screen; a repeat showing pops back to the
// scene beneath.
void StoryScene::endOpeningChapter() {
  if (store().getBoolForKey("is_first_show_story_key", false)) {
    if (left_) return;
    // Set before the scene change, because taps can still arrive during the 3 s transition and
    // would otherwise move the phase on.
    left_ = true;
    storyPhaseId = story::kFirstPhase;
    auto& director = engine::Director::getInstance();
    director.purgeCachedData();
    director.replaceScene(HomeScene::createScene(), 3.0f);
    return;
  }
  fadeOutAndPop(255);
}

void StoryScene::endExtraChapter() { fadeOutAndPop(254); }

// The cover is finished at 0.2 + 3.0 = 3.2 s and the pop follows at 3.5 s. Only the cover's
// actions are stopped on a repeat tap, so the earliest pop still fires on time and the later ones
// end at the left_ check.
void StoryScene::fadeOutAndPop(std::uint8_t coverOpacity) {
  // A tap during the fade restarts it and schedules the pop again.
  storyFadeCover->stopAllActions();
  storyFadeCover->runAction(
      engine::Sequence::create({delay(0.2f), engine::FadeTo::create(3.0f, coverOpacity)}));
  runAction(engine::Sequence::create({delay(3.5f), call([this] { popWithDefaultMusic(); })}));
}

// Chapters 1 to 13 leave the music as it is; only 14 starts the default music again.
void StoryScene::leaveChapter() { popChapter(storyId == kAllAchievementsChapter); }

void StoryScene::popWithDefaultMusic() { popChapter(true); }

// The shared way out for everything that pops. left_ is set first, so a second scheduled call
// cannot pop the scene beneath as well.
void StoryScene::popChapter(bool restartDefaultMusic) {
  if (left_) return;
  left_ = true;
  if (restartDefaultMusic) {
    AudioManager::stopBGM();
    AudioManager::playBGM(kDefaultMusic);
  }
  // The phase is not tied to this screen; left as it is, the next chapter would begin at this
  // one's final phase or ignore its taps.
  storyPhaseId = story::kFirstPhase;
  auto& director = engine::Director::getInstance();
  director.purgeCachedData();
  director.popScene();
}
