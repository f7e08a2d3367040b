// Vertical scroll view: offsets, dragging, bounce, wheel, and presses of menu
// rows inside it.
#include "engine/scroll_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/menu.h"
#include "tests/engine/core_fixture.h"

namespace engine {
namespace {

class ScrollViewTest : public CoreTest {
 protected:
  // A 300 x 200 window at (10, 20) over 600 units of content, showing its top.
  void SetUp() override {
    CoreTest::SetUp();
    view = ScrollView::create(Size(300, 200));
    view->setPosition(10, 20);
    view->setContentSize(Size(300, 600));
    view->setContentOffset(view->minContainerOffset());
    scene()->addChild(view);
  }
  // A row button of 300 x 50 whose centre is at content y.
  void row(float y, const std::string& name) {
    Node* picture = Node::create();
    picture->setContentSize(Size(300, 50));
    auto* item =
        MenuItemSprite::create(picture, nullptr, [this, name](Ref*) { pressed.push_back(name); });
    item->setPosition(150, y);
    Menu* menu = Menu::createWithItem(item);
    menu->setGlobalZOrder(-1.f);
    view->addChild(menu);
  }
  ScrollView* view = nullptr;
  std::vector<std::string> pressed;
};

TEST_F(ScrollViewTest, OffsetsAndRange) {
  EXPECT_EQ(view->getViewSize(), Size(300, 200));
  EXPECT_EQ(view->getContentSize(), Size(300, 200));  // the node is the window
  EXPECT_EQ(view->getScrollContentSize(), Size(300, 600));
  EXPECT_EQ(view->minContainerOffset(), Vec2(0, -400));
  EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
  EXPECT_EQ(view->getContentOffset(), Vec2(0, -400));

  view->setContentOffset(Vec2(0, -100), true);
  frames(4);
  EXPECT_GT(view->getContentOffset().y, -400.f);
  EXPECT_LT(view->getContentOffset().y, -100.f);
  frames(6);  // 0.15 s
  EXPECT_EQ(view->getContentOffset(), Vec2(0, -100));
}

TEST_F(ScrollViewTest, DragMovesTheContentAfterTheSlopAndBouncesBack) {
  driver().touchBegan(100, 100);
  driver().touchMoved(100, 105);
  EXPECT_FALSE(view->isDragging());
  EXPECT_EQ(view->getContentOffset(), Vec2(0, -400));
  driver().touchMoved(100, 120);
  EXPECT_TRUE(view->isDragging());
  EXPECT_EQ(view->getContentOffset(), Vec2(0, -385));
  // dragging down past the top end, held still, then released
  driver().touchMoved(100, 40);
  EXPECT_EQ(view->getContentOffset(), Vec2(0, -465));
  frames(30);
  driver().touchEnded(100, 40);
  frames(30);
  EXPECT_EQ(view->getContentOffset(), Vec2(0, -400));
}

// A window sleeps over a list at rest, not over one that moves by itself.
TEST_F(ScrollViewTest, ItsUpdateWaitsOnlyAtRest) {
  EXPECT_TRUE(view->updateCanWait());
  driver().touchBegan(100, 100);
  driver().touchMoved(100, 120);
  driver().touchMoved(100, 40);  // held past the top end
  EXPECT_TRUE(view->updateCanWait()) << "held still, it moves only with the finger";
  driver().touchEnded(100, 40);
  EXPECT_FALSE(view->updateCanWait()) << "let go past the end, it bounces back";
  frames(30);
  EXPECT_EQ(view->getContentOffset(), Vec2(0, -400));
  EXPECT_TRUE(view->updateCanWait());
  view->setContentOffset(Vec2(0, -100), true);
  EXPECT_FALSE(view->updateCanWait());
  frames(10);
  EXPECT_TRUE(view->updateCanWait());
  driver().drag(100, 190, 100, 50, 0.1);  // a flick
  EXPECT_FALSE(view->updateCanWait()) << "still gliding";
  frames(240);
  EXPECT_TRUE(view->updateCanWait());
}

TEST_F(ScrollViewTest, DragWithTheDriverScrollsAndSettlesInRange) {
  driver().drag(100, 50, 100, 190, 0.3);
  EXPECT_GT(view->getContentOffset().y, -400.f);
  frames(240);
  const float y = view->getContentOffset().y;
  EXPECT_GE(y, -400.f);
  EXPECT_LE(y, 0.f);
}

TEST_F(ScrollViewTest, WheelScrollsWithinRange) {
  director().getEventDispatcher().dispatchScroll(Vec2(100, 100), 1.f);
  EXPECT_GT(view->getContentOffset().y, -400.f);
  for (int i = 0; i < 100; ++i) director().getEventDispatcher().dispatchScroll(Vec2(100, 100), 1.f);
  EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
  director().getEventDispatcher().dispatchScroll(Vec2(100, 300), -1.f);  // outside the window
  EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, RowsArePressedByTapsButNotByDrags) {
  row(575, "top");  // content y 575 sits at 20 - 400 + 575 = 195 on screen
  row(525, "second");
  driver().tap(100, 195);
  driver().touchBegan(100, 145);
  driver().touchMoved(100, 150);  // within the slop: still a press
  driver().touchEnded(100, 150);
  EXPECT_EQ(pressed, (std::vector<std::string>{"top", "second"}));

  pressed.clear();
  driver().touchBegan(100, 145);
  driver().touchMoved(100, 160);
  driver().touchMoved(100, 145);  // back over the row, but the list was dragged
  driver().touchEnded(100, 145);
  EXPECT_TRUE(pressed.empty());
}

TEST_F(ScrollViewTest, RowsOutsideTheWindowStillTakeTouchesAndTheViewDoesNotSwallow) {
  row(175, "hidden");  // at screen y 20 - 400 + 175 = -205: scrolled out of the window
  view->setContentOffset(Vec2(0, 0));    // now at screen y 195... move it above the window:
  view->setContentOffset(Vec2(0, 100));  // screen y 295, above the window's top at 220
  driver().tap(100, 295);
  EXPECT_EQ(pressed, (std::vector<std::string>{"hidden"}));

  Node* below = Node::create();
  scene()->addChild(below, -1);
  int seen = 0;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*, Event*) { return ++seen > 0; };
  director().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, below);
  driver().tap(100, 100);  // inside the window, no row there
  EXPECT_EQ(seen, 1);
}

// A drag is over when its touch ends: a later tap on a row outside the window,
// where the view itself takes no touch, is a press again.
TEST_F(ScrollViewTest, AFinishedDragDoesNotBlockALaterTapOutsideTheWindow) {
  row(175, "hidden");
  driver().drag(100, 60, 100, 120, 0.1);
  ASSERT_TRUE(view->isDragging());
  view->setContentOffset(Vec2(0, 100));  // the row at screen y 295, above the window
  driver().tap(100, 295);
  EXPECT_FALSE(view->isDragging());
  EXPECT_EQ(pressed, (std::vector<std::string>{"hidden"}));
}

TEST_F(ScrollViewTest, DelegateHearsEveryOffsetChange) {
  struct Counter : ScrollViewDelegate {
    int scrolls = 0;
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
  } counter;
  view->setDelegate(&counter);
  view->setContentOffset(Vec2(0, -300));
  EXPECT_EQ(counter.scrolls, 1);
  view->setContentOffset(Vec2(0, -300));  // no change, no call
  EXPECT_EQ(counter.scrolls, 1);
  driver().drag(100, 50, 100, 100, 0.1);
  EXPECT_GT(counter.scrolls, 1);
  view->setDelegate(nullptr);
}

}  // namespace
}  // namespace engine
