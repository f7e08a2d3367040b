// The story player's endings, timings and music, through the real engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scenes/home/home_scene.h"
#include "tests/scenes/story/story_fixture.h"

namespace testing_support {
namespace {

using StorySceneTest = StoryFixture;

// Paths are relative to the asset root, so playing music is compared by its ending.
constexpr char kDefaultMusic[] = "bgm/bgm_default.mp3";
constexpr char kEndingMusic[] = "bgm/bgm_ending.mp3";

TEST_F(StorySceneTest, Chapter3FirstShowingAnnouncesActionThenPlaySpotAndPops) {
  runScene(engine::Scene::create());
  // With base_ already set, pushChapter does not create a base of its own, and the music can start
  // before the story is pushed.
  base_ = engine::Director::getInstance().getRunningScene();
  engine::SimpleAudio::getInstance().playBackgroundMusic(kDefaultMusic, true);
  pushChapter(3, /*firstShowing=*/true);
  EXPECT_EQ(label("StoryMainLabel")->getString(), text("story_3_1"));
  tapStory(19);  // pages 2..20
  EXPECT_EQ(label("StoryMainLabel")->getString(), text("story_3_20"));
  clearAudio();

  tapStory();  // phase 21: the ending, no text of its own
  // Later moments are measured from this point. Each wait subtracts the time already spent, so
  // frames used by taps do not shift the checks.
  const double ending = driver().now();
  EXPECT_EQ(label("StoryMainLabel")->getString(), text("story_3_20"));
  auto* unlock = label("StoryUnlockLabel");
  auto* actionImage = sprite("StoryUnlockImageAction");
  auto* playImage = sprite("StoryUnlockImagePlay");
  EXPECT_PRED2(endsWith, picture("StoryUnlockImageAction"), "home/action/action_large_3_act.png");
  EXPECT_PRED2(endsWith, picture("StoryUnlockImagePlay"), "home/play/play_large_4_act.png");

  wait(2.3 - (driver().now() - ending));
  // At 2.3 s the screen is dark and the text still hidden; 0.2 s later both picture and text are
  // fully visible.
  EXPECT_EQ(unlock->getOpacity(), 0);
  EXPECT_EQ(sprite("storyFadeCover")->getOpacity(), 254);
  wait(0.2);  // 2.5 s
  EXPECT_EQ(countEffect("se/jingle.mp3"), 1);
  EXPECT_EQ(actionImage->getOpacity(), 255);
  EXPECT_EQ(unlock->getOpacity(), 255);
  EXPECT_EQ(unlock->getString(), text("story_unlock_action_3"));

  // Taps during the announcement only click.
  clearAudio();
  tapStory(3);
  EXPECT_EQ(effects(), (std::vector<std::string>(3, "se/click.mp3")));
  EXPECT_EQ(label("StoryMainLabel")->getString(), text("story_3_20"));
  EXPECT_EQ(unlock->getString(), text("story_unlock_action_3"));

  wait(5.1 - (driver().now() - ending));
  EXPECT_EQ(actionImage->getOpacity(), 0);
  // The action carries the chapter's own number and the play spot the next one, so chapter 3
  // announces action 3 and spot 4.
  EXPECT_EQ(unlock->getString(), text("story_unlock_play_4"));
  wait(0.4);  // 5.5 s
  EXPECT_EQ(countEffect("se/jingle.mp3"), 1);
  EXPECT_EQ(playImage->getOpacity(), 255);
  EXPECT_EQ(unlock->getOpacity(), 255);

  wait(8.1 - (driver().now() - ending));
  // The pair of checks brackets the return between 8.1 s and 8.3 s.
  EXPECT_FALSE(backOnBase());
  wait(0.2);
  EXPECT_TRUE(backOnBase());
  EXPECT_EQ(sceneCount(), 1u);
  EXPECT_EQ(countEffect("se/play_success.mp3"), 0);
  // Chapters 1 to 13 leave the music of the screen below alone.
  EXPECT_PRED2(endsWith, musicPlaying(), kDefaultMusic);
  // Covers the calls since the last clearAudio, which is the time from the first announcement to
  // the return.
  for (const auto& call : audioCalls()) EXPECT_NE(call.op, "stopMusic");
}

TEST_F(StorySceneTest, Chapter3ReplayPopsWithoutAnnouncement) {
  pushChapter(3, /*firstShowing=*/false);
  tapStory(20);
  const double ending = driver().now();
  tapStory(2);  // after the end: nothing more happens
  // Timed from the first tap on the last phase, so the two extra taps must not delay the return.
  wait(2.1 - (driver().now() - ending));
  EXPECT_FALSE(backOnBase());
  wait(0.2);
  EXPECT_TRUE(backOnBase());
  EXPECT_EQ(countEffect("se/jingle.mp3"), 0);
}

TEST_F(StorySceneTest, Chapter14FirstShowingEndsWithAllAchievementsAndDefaultMusic) {
  runScene(engine::Scene::create());
  base_ = engine::Director::getInstance().getRunningScene();
  engine::SimpleAudio::getInstance().playBackgroundMusic(kDefaultMusic, true);
  pushChapter(14, /*firstShowing=*/true);

  // The chapter opens on phase 1, so n taps lead to phase n + 1.
  tapStory(19);  // phases 2..20
  EXPECT_PRED2(endsWith, musicPlaying(), kDefaultMusic);
  tapStory();  // phase 21 turns to the ending music and picture, still hidden
  EXPECT_PRED2(endsWith, musicPlaying(), kEndingMusic);
  EXPECT_PRED2(endsWith, picture("storyCutIllust"), "event/story/story_bg_ending.jpg");
  EXPECT_FALSE(sprite("storyCutIllust")->isVisible());
  tapStory(8);  // phase 29 shows it
  EXPECT_TRUE(sprite("storyCutIllust")->isVisible());
  tapStory(2);  // phases 30, 31
  EXPECT_EQ(label("StoryMainLabel")->getString(), text("story_14_31"));

  tapStory();  // phase 32
  const double ending = driver().now();
  auto* unlock = label("StoryUnlockLabel");
  wait(8.1 - (driver().now() - ending));
  EXPECT_EQ(countEffect("se/play_success.mp3"), 1);
  EXPECT_EQ(unlock->getString(), text("story_get_all_achivement"));
  // The label is built at y 188, which is 568 - 380, and must have moved to the middle, 284, for
  // this last message.
  EXPECT_EQ(unlock->getPosition(), engine::Vec2(10, kHeight / 2));
  EXPECT_EQ(unlock->getOpacity(), 255);

  wait(10.7 - (driver().now() - ending));
  EXPECT_FALSE(backOnBase());
  // The ending music must last until the story leaves; the default music returns only with the
  // screen below.
  EXPECT_PRED2(endsWith, musicPlaying(), kEndingMusic);
  wait(0.2);
  EXPECT_TRUE(backOnBase());
  EXPECT_PRED2(endsWith, musicPlaying(), kDefaultMusic);
}

TEST_F(StorySceneTest, Chapter0ReplayFadesToBlackAndPopsOnceEvenWhenTheLastTapRepeats) {
  pushChapter(0, /*firstShowing=*/false);
  tapStory(25);
  EXPECT_EQ(label("StoryMainLabel")->getString(), text("story_0_26"));

  // Two taps on the last phase in one frame schedule the leaving twice.
  driver().tap(160, 40);
  driver().tap(160, 40);
  driver().stepFrames(1);
  const double ending = driver().now();
  wait(3.3);
  EXPECT_FALSE(backOnBase());
  // The cover is fully black before the scene leaves, so the return happens out of sight.
  EXPECT_EQ(sprite("storyFadeCover")->getOpacity(), 255);
  wait(3.5 - (driver().now() - ending) + 0.2);
  EXPECT_TRUE(backOnBase());
  // Gives the second scheduled leaving time to run; it must not pop the base scene as well.
  wait(1.0);
  EXPECT_TRUE(backOnBase());
  EXPECT_EQ(sceneCount(), 1u);
  EXPECT_PRED2(endsWith, musicPlaying(), kDefaultMusic);
}

TEST_F(StorySceneTest, Chapter0FirstShowingLeavesForHomeAndTheNextChapterStartsOnItsFirstPage) {
  pushChapter(0, /*firstShowing=*/true);
  tapStory(25);
  driver().tap(160, 40);  // phase 27, twice in one frame
  driver().tap(160, 40);
  driver().stepFrames(1);
  wait(3.1);
  auto* scene = engine::Director::getInstance().getRunningScene();
  ASSERT_NE(scene, nullptr);
  // The home layer is the first child of its scene, so the cast tells which screen is running.
  EXPECT_NE(dynamic_cast<HomeScene*>(scene->getChildren().front()), nullptr);
  EXPECT_EQ(sceneCount(), 2u);  // the home screen took the story's place over the base

  store().setIntegerForKey("for_story_action_id_key", 2);
  store().setBoolForKey("is_first_show_story_key", false);
  engine::Director::getInstance().pushScene(StoryScene::createScene(), 1.0f);
  wait(1.1);
  tapStory();
  // One tap leading to page 2 shows that the new story began on page 1 and took over no phase from
  // chapter 0.
  EXPECT_EQ(label("StoryMainLabel")->getString(), text("story_2_2"));
}

TEST_F(StorySceneTest, Chapter15StartsUnderWhiteCoverThatFadesAtTheFirstTap) {
  pushChapter(15, /*firstShowing=*/false);
  auto* cover = sprite("story15FadeCover");
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->getOpacity(), 255);
  EXPECT_PRED2(endsWith, musicPlaying(), kEndingMusic);
  EXPECT_EQ(label("StoryCharaName")->getString(), text("story_chara_name_heroin"));

  tapStory();
  wait(0.5);
  // Strictly between 0 and 255 at half a second proves a gradual fade rather than a sudden switch.
  EXPECT_GT(cover->getOpacity(), 0);
  EXPECT_LT(cover->getOpacity(), 255);
  wait(0.6);
  EXPECT_EQ(cover->getOpacity(), 0);
  EXPECT_TRUE(sprite("storyCutIllust")->isVisible());
  EXPECT_PRED2(endsWith, picture("storyCutIllust"), "event/story/story_bg_extra.jpg");

  tapStory(12);  // phases 3..14
  tapStory();    // phase 15
  const double ending = driver().now();
  wait(3.4 - (driver().now() - ending));
  EXPECT_FALSE(backOnBase());
  // This ending's cover is expected at 254, while chapter 0 reaches the full 255.
  EXPECT_EQ(sprite("storyFadeCover")->getOpacity(), 254);
  wait(0.2);
  EXPECT_TRUE(backOnBase());
  EXPECT_PRED2(endsWith, musicPlaying(), kDefaultMusic);
}

TEST_F(StorySceneTest, BackKeyDoesNothingAndEveryTapClicks) {
  pushChapter(1, /*firstShowing=*/false);
  clearAudio();
  driver().pressBack();
  driver().stepFrames(2);
  EXPECT_FALSE(backOnBase());
  tapStory(2);
  // The list holds exactly the two tap clicks, so the back key must have made no sound either.
  EXPECT_EQ(effects(), (std::vector<std::string>(2, "se/click.mp3")));
  EXPECT_EQ(label("StoryMainLabel")->getString(), text("story_1_3"));
}

TEST_F(StorySceneTest, BuildPlacesEveryNodeInDrawingOrder) {
  pushChapter(3, /*firstShowing=*/true);
  const engine::Vec2 centre(kWidth / 2, kHeight / 2);
  struct Placement {
    const char* name;
    engine::Vec2 anchor, position;
    std::uint8_t opacity;
  };
  // Listed from back to front, which the loop checks through the child indexes. Opacity 0 marks
  // the nodes that stay unseen until the ending. With a height of 568 the speaker name lies at y
  // 119 and the page text at 108.
  const Placement kPlacements[] = {
      {"StoryBackground", {0.5f, 0.5f}, centre, 255},
      {"StoryChara", {0, 0}, {0, 0}, 255},
      {"storyCutIllust", {0.5f, 0.5f}, centre, 255},
      {"StoryCharaName", {0, 0}, {10, kHeight - 449}, 255},
      {"StoryMainLabel", {0, 1}, {10, kHeight - 460}, 255},
      {"storyFadeCover", {0.5f, 0.5f}, centre, 0},
      {"StoryUnlockImageAction", {0.5f, 0.5f}, {kWidth / 2, kHeight / 2 + 20}, 0},
      {"StoryUnlockImagePlay", {0.5f, 0.5f}, {kWidth / 2, kHeight / 2 + 50}, 0},
      {"StoryUnlockLabel", {0, 1}, {10, kHeight - 380}, 0},
  };
  // Child indexes can be compared only among siblings, so every node in the table must share this
  // parent.
  engine::Node* layer = driver().findNode("StoryBackground")->getParent();
  const auto& children = layer->getChildren();
  // A node that is not a child gives the number of children, one past the last valid index.
  auto indexOf = [&children](engine::Node* node) {
    return std::find(children.begin(), children.end(), node) - children.begin();
  };
  // Starts below 0 so that the first node may have index 0.
  std::ptrdiff_t previous = -1;
  for (const auto& p : kPlacements) {
    SCOPED_TRACE(p.name);
    engine::Node* node = driver().findNode(p.name);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), layer);
    EXPECT_EQ(node->getAnchorPoint(), p.anchor);
    EXPECT_EQ(node->getPosition(), p.position);
    EXPECT_EQ(node->getOpacity(), p.opacity);
    // Greater, not next: nodes missing from the table, such as the two buttons, may lie between.
    EXPECT_GT(indexOf(node), previous);
    previous = indexOf(node);
  }

  // The two buttons sit between the cut illustration and the speaker name.
  const auto cut = indexOf(driver().findNode("storyCutIllust"));
  const auto name = indexOf(driver().findNode("StoryCharaName"));
  // A distance of 3 leaves room for exactly two nodes in between.
  EXPECT_EQ(name - cut, 3);

  auto* speaker = label("StoryCharaName");
  auto* page = label("StoryMainLabel");
  auto* unlock = label("StoryUnlockLabel");
  EXPECT_EQ(speaker->getSystemFontSize(), 14);
  EXPECT_EQ(page->getSystemFontSize(), 14);
  EXPECT_EQ(unlock->getSystemFontSize(), 14);
  EXPECT_EQ(speaker->getTextColor(), engine::Color4B::BLACK);
  EXPECT_EQ(page->getTextColor(), engine::Color4B::BLACK);
  EXPECT_EQ(unlock->getTextColor(), engine::Color4B::WHITE);
  EXPECT_EQ(speaker->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
  EXPECT_EQ(page->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
  EXPECT_EQ(unlock->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
  EXPECT_EQ(page->getWidth(), 290);
  EXPECT_EQ(unlock->getWidth(), 300);

  auto* cover = sprite("storyFadeCover");
  EXPECT_EQ(cover->getColor(), engine::Color3B::BLACK);
  // Taller than the 568 high design area: centred, it reaches 66 units past both the top and the
  // bottom.
  EXPECT_EQ(cover->getContentSize(), engine::Size(320, 700));
}

TEST_F(StorySceneTest, Chapter15WhiteCoverIsFullAndOpaqueBelowTheButtons) {
  pushChapter(15, /*firstShowing=*/false);
  auto* cover = sprite("story15FadeCover");
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->getColor(), engine::Color3B::WHITE);
  EXPECT_EQ(cover->getContentSize(), engine::Size(320, 700));
  EXPECT_EQ(cover->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  EXPECT_EQ(cover->getPosition(), engine::Vec2(kWidth / 2, kHeight / 2));
  const auto& children = cover->getParent()->getChildren();
  auto indexOf = [&children](engine::Node* node) {
    return std::find(children.begin(), children.end(), node) - children.begin();
  };
  // Directly after the cut picture, the cover hides it while everything later in the list is drawn
  // above the white.
  EXPECT_EQ(indexOf(cover), indexOf(driver().findNode("storyCutIllust")) + 1);
  // A tap under the cover still reaches the speech bubble.
  tapStory();
  EXPECT_EQ(label("StoryMainLabel")->getString(), text("story_15_2"));
}

TEST_F(StorySceneTest, Chapter14ReplayPopsAfterTwoSecondsWithTheDefaultMusic) {
  pushChapter(14, /*firstShowing=*/false);
  tapStory(31);  // phases 2..32
  const double ending = driver().now();
  // Reaching phase 32 does not end the music; it changes when the story leaves.
  EXPECT_PRED2(endsWith, musicPlaying(), kEndingMusic);
  wait(2.1 - (driver().now() - ending));
  EXPECT_FALSE(backOnBase());
  EXPECT_EQ(countEffect("se/jingle.mp3"), 0);
  wait(0.2);
  EXPECT_TRUE(backOnBase());
  EXPECT_PRED2(endsWith, musicPlaying(), kDefaultMusic);
}

TEST_F(StorySceneTest, Chapter15TapDuringTheEndingRestartsTheFadeButLeavesOnce) {
  pushChapter(15, /*firstShowing=*/false);
  tapStory(14);  // phases 2..15
  const double ending = driver().now();
  // Stops partway through the fade, so that a restart can be told from a fade that simply goes on.
  wait(2.0);
  const auto halfway = sprite("storyFadeCover")->getOpacity();
  EXPECT_GT(halfway, 0);
  tapStory();  // the last phase again
  wait(0.1);
  // Without a restart the opacity would have grown past halfway by now.
  EXPECT_LE(sprite("storyFadeCover")->getOpacity(), halfway);
  // The return still follows the first tap on the last phase, between 3.4 s and 3.6 s after it,
  // despite the restarted fade.
  wait(3.4 - (driver().now() - ending));
  EXPECT_FALSE(backOnBase());
  wait(0.2);
  EXPECT_TRUE(backOnBase());
  // The second tap came about 2 s after the first, so its own leaving would fall due within this
  // wait.
  wait(2.5);  // past the second leaving
  EXPECT_TRUE(backOnBase());
  EXPECT_EQ(sceneCount(), 1u);

  // A fresh chapter must advance normally, with nothing left over from the doubled ending.
  pushChapter(1, /*firstShowing=*/false);
  tapStory();
  EXPECT_EQ(label("StoryMainLabel")->getString(), text("story_1_2"));
}

}  // namespace
}  // namespace testing_support
