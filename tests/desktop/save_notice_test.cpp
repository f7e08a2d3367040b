// Where the "not being saved" notice sits: on every screen it covers no text,
// button or picture the player needs, and it never takes a touch.
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/label.h"
#include "engine/sprite.h"
#include "scenes/achievement/achievement_scene.h"
#include "scenes/history/history_scene.h"
#include "scenes/home/home_scene.h"
#include "scenes/play/play_scene.h"
#include "scenes/story/story_scene.h"
#include "scenes/title/title_scene.h"
#include "tests/desktop/save_game_fixture.h"
#include "text/localized_string.h"

namespace save_testing {
namespace {

// Checks the notice by geometry, with node boxes turned into world coordinates so that nodes under
// different parents can be compared. SetUp leaves the store in a failed state before any screen
// exists. Each test then writes the keys a screen needs, shows that screen, lets game time pass
// and runs the coverage check. That check walks the running scene's tree and tests each drawn text
// or smaller picture against the strip's box.
engine::Rect worldBox(const engine::Node* node) {
  const engine::Size size = node->getContentSize();
  return node->getNodeToWorldTransform().applyToRect(engine::Rect(0, 0, size.width, size.height));
}

// The comparisons are strict, so boxes that only touch do not overlap: with a spanning x 0 to 10
// and b starting at 10, 10 < 10 fails.
bool overlaps(const engine::Rect& a, const engine::Rect& b) {
  return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
         a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

// Shared edges count as inside here, so a box contains itself.
bool contains(const engine::Rect& outer, const engine::Rect& inner) {
  return outer.origin.x <= inner.origin.x && outer.origin.y <= inner.origin.y &&
         inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
         inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
}

class SaveNoticeTest : public SaveGameFixture {
 protected:
  void SetUp() override {
    SaveGameFixture::SetUp();
    // A save folder that cannot be made: every write fails, play goes on in memory.
    std::ofstream(savePath() + ".not-a-folder") << "x";
    // The parent of this path is a regular file, so the open fails even for root, which permission
    // bits would not stop.
    store().open(savePath() + ".not-a-folder/save.db");
    ASSERT_NE(store().saveProblem(), engine::Settings::SaveProblem::NONE);
  }

  // Every drawn text and picture smaller than a background, outside the notice.
  void forEachContent(engine::Node* node, const std::function<void(engine::Node*)>& visit) {
    // Returning here prunes the whole subtree: children of a hidden node are not visited, nor is
    // the notice's own text.
    if (!node->isVisible() || node->getName() == "save_notice") return;
    const engine::Size win = engine::Director::getInstance().getVisibleSize();
    const engine::Rect box = worldBox(node);
    // The limit is 40% of the visible area: in a 320 by 480 window that is 61,440, so a 320 by 200
    // picture (64,000) is a background. Only sprites are exempted by it; a label is visited at any
    // size, and a background's children are still walked.
    const bool background = box.size.width * box.size.height > 0.4f * win.width * win.height;
    auto* label = dynamic_cast<engine::Label*>(node);
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if ((label && !label->getString().empty()) || (sprite && sprite->getTexture() && !background)) {
      visit(node);
    }
    for (engine::Node* child : node->getChildren()) forEachContent(child, visit);
  }

  // Pass atRest as false once scrolling may have carried the strip past the screen's edge. A
  // failed ASSERT leaves only this helper, so the calling test goes on to its next screen.
  void expectNoticeCoversNothing(const char* screen, bool atRest = true) {
    SCOPED_TRACE(screen);
    engine::Node* strip = driver().findNode("save_notice");
    ASSERT_NE(strip, nullptr) << "no notice";
    ASSERT_EQ(notice().rfind(kNoticeStart, 0), 0u);
    const engine::Rect box = worldBox(strip);
    const engine::Size win = engine::Director::getInstance().getVisibleSize();
    if (atRest) {
      EXPECT_GE(box.origin.x, 0);
      EXPECT_GE(box.origin.y, 0);
      EXPECT_LE(box.origin.x + box.size.width, win.width);
      EXPECT_LE(box.origin.y + box.size.height, win.height) << "on screen";
    }
    for (engine::Node* child : strip->getChildren()) {
      const engine::Rect text = worldBox(child);
      EXPECT_GE(text.origin.y, box.origin.y);
      EXPECT_LE(text.origin.y + text.size.height, box.origin.y + box.size.height)
          << "the text fits the strip";
    }
    forEachContent(engine::Director::getInstance().getRunningScene(), [&](engine::Node* node) {
      // The exemption needs the whole strip inside the picture; one that it only partly covers
      // still fails. Labels never get it.
      const auto* label = dynamic_cast<engine::Label*>(node);
      // A picture the strip lies wholly on (the money header) is its backdrop.
      if (!label && contains(worldBox(node), box)) return;
      EXPECT_FALSE(overlaps(box, worldBox(node)))
          << "covers " << (label ? "\"" + label->getString() + "\"" : "a picture") << " at "
          << worldBox(node).origin.x << "," << worldBox(node).origin.y << " "
          << worldBox(node).size.width << "x" << worldBox(node).size.height;
    });
  }

  void show(engine::Scene* scene) {
    engine::Director::getInstance().replaceScene(scene);
    driver().advance(1.0);
  }
};

TEST_F(SaveNoticeTest, CoversNothingOnAnyScreen) {
  launch();  // a new player: the title screen
  expectNoticeCoversNothing("title");
  show(HomeScene::createScene());
  ASSERT_TRUE(driver().hasText(LocalizedString("tutorial_1", "")));
  expectNoticeCoversNothing("home, the tutorial's bubble");
  // The tutorial had to be checked before this, while is_not_first_now_key was unset. The keys go
  // in before createScene so that the new home screen starts from them.
  returningPlayer();
  show(HomeScene::createScene());
  expectNoticeCoversNothing("home");
  returningPlayer("987654321987654321");
  show(HomeScene::createScene());
  expectNoticeCoversNothing("home, a long money figure");
  show(HistoryScene::createScene());
  expectNoticeCoversNothing("history");
  show(AchievementScene::createScene());
  expectNoticeCoversNothing("achievements");
  store().setIntegerForKey("for_story_action_id_key", 1);
  store().setBoolForKey("is_first_show_story_key", false);
  show(StoryScene::createScene());
  expectNoticeCoversNothing("story");
  store().setIntegerForKey("play_spot_id_key", 1);
  store().setBoolForKey("play_spot_result_key", true);
  show(PlayScene::createScene());
  driver().advance(3.0);
  expectNoticeCoversNothing("date");
}

// The money column widens as money comes in: the notice makes way.
TEST_F(SaveNoticeTest, MakesWayForAGrowingMoneyFigure) {
  launch();
  returningPlayer("900");
  store().setStringForKey("action_count_key_11", "1");  // millions a second
  show(HomeScene::createScene());
  const float before = driver().findNode("save_notice")->getContentSize().width;
  expectNoticeCoversNothing("home, little money");
  driver().advance(120.0);
  // The node is looked up again after the two minutes instead of being kept. Any change of width
  // passes here; the check below judges whether the new place is clear.
  EXPECT_NE(driver().findNode("save_notice")->getContentSize().width, before) << "never moved";
  expectNoticeCoversNothing("home, a billion");
}

// On the screens that scroll, the notice moves with the list, and a drag that
// starts on it still scrolls.
TEST_F(SaveNoticeTest, ScrollsWithTheListAndLetsTouchesThrough) {
  launch();
  returningPlayer();
  show(HistoryScene::createScene());
  engine::Node* strip = driver().findNode("save_notice");
  ASSERT_NE(strip, nullptr);
  const engine::Rect before = worldBox(strip);
  const float x = before.origin.x + before.size.width / 2, y = before.origin.y;
  // Starts mid-width and 5 units above the strip's bottom edge, so the touch lands on the notice,
  // then moves up 100 units.
  driver().drag(x, y + 5, x, y + 105, 0.3);
  driver().advance(1.0);
  // Half the drag distance is enough: a strip that began at y 20 must end above 70.
  EXPECT_GT(worldBox(strip).origin.y, before.origin.y + 50);
  expectNoticeCoversNothing("history, scrolled", false);
}

}  // namespace
}  // namespace save_testing
