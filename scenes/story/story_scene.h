// The story player: one chapter's pages over a background, with a speaker
// name, an optional character picture and an optional cut illustration.
#pragma once

#include <cstdint>

#include "engine/node.h"
#include "engine/scene.h"
#include "scenes/story/story_chapters.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class StoryScene : public engine::Layer {
 public:
  static engine::Scene* createScene();
  static StoryScene* create();
  bool init() override;

  // Button kind 1 proceeds the story; any other kind has no action.
  void createButton(char const* normalImage, char const* pressedImage, int anchorX, int anchorY,
                    int x, int y, int kind);
  void proceedStory(engine::Ref* sender);

  // Chapter scripts, one entry point per chapter.
  void proceedStory_0();
  void proceedStory_1();
  void proceedStory_2();
  void proceedStory_3();
  void proceedStory_4();
  void proceedStory_5();
  void proceedStory_6();
  void proceedStory_7();
  void proceedStory_8();
  void proceedStory_9();
  void proceedStory_10();
  void proceedStory_11();
  void proceedStory_12();
  void proceedStory_13();
  void proceedStory_14();
  void proceedStory_15();

  // The ending of chapters 1 to 14: the unlock announcement on a first showing.
  void onClickCloseButton(engine::Ref* sender);

  // A first purchase's chapter stays marked until its first showing reaches
  // its ending, so that a game killed while it plays shows it at the next
  // launch. Stored with the purchase, in its commit.
  static void markFirstShowing(int chapter);
  // The marked chapter, 1 to 14, when its action is owned (the mirror must be
  // loaded); a mark naming anything else is dropped. 0 for none.
  static int unfinishedFirstShowing();

 private:
  void proceedChapter(int chapter);
  void applyPhaseChange(const story::PhaseChange& change);
  void endOpeningChapter();
  void endExtraChapter();
  // The fade to black and the pop shared by the replayed opening and chapter 15.
  void fadeOutAndPop(std::uint8_t coverOpacity);
  void leaveChapter();
  void popWithDefaultMusic();
  void popChapter(bool restartDefaultMusic);

  bool left_ = false;  // the screen is left once even if its ending runs twice

  // Each story screen keeps its own chapter, page and nodes: a chapter opened
  // over another must not leave the one below naming its freed nodes.
  int storyId = 0;
  int storyPhaseId = story::kFirstPhase;
  engine::NodeRef<engine::Sprite> StoryBackground;
  engine::NodeRef<engine::Sprite> StoryChara;
  engine::NodeRef<engine::Sprite> storyCutIllust;
  engine::NodeRef<engine::Sprite> story15FadeCover;
  engine::NodeRef<engine::Label> StoryCharaName;
  engine::NodeRef<engine::Label> StoryMainLabel;
  engine::NodeRef<engine::Sprite> storyFadeCover;
  engine::NodeRef<engine::Sprite> StoryUnlockImageAction;
  engine::NodeRef<engine::Sprite> StoryUnlockImagePlay;
  engine::NodeRef<engine::Label> StoryUnlockLabel;
};
