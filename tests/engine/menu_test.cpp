// Menus of sprite buttons: presses, selected images, switched-off and hidden
// menus, overlap, and touch order against other listeners.
#include "engine/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events.h"
#include "tests/engine/core_fixture.h"

namespace engine {
namespace {

// A bare node whose only trait is its content size. The item takes its own size from it, which is
// why a 100 x 40 image gives a 100 x 40 button.
Node* image(float w, float h) {
  Node* n = Node::create();
  n->setContentSize(Size(w, h));
  return n;
}

// Each press appends to both vectors in the same handler, so equal indexes describe the same press
// and the order of entries is the order of presses.
class MenuTest : public CoreTest {
 protected:
  // A 100 x 40 button centred at (x, y) in a menu at the origin.
  MenuItemSprite* button(Menu* menu, float x, float y, const std::string& name) {
    // The handler runs long after this call returns, so it copies the name instead of capturing
    // the reference. It also writes through the fixture pointer, which outlives the test body.
    auto* item = MenuItemSprite::create(image(100, 40), image(100, 40), [this, name](Ref* sender) {
      pressed.push_back(name);
      senders.push_back(sender);
    });
    item->setPosition(x, y);
    menu->addChild(item);
    return item;
  }
  Menu* menu() {
    Menu* m = Menu::create();
    scene()->addChild(m);
    return m;
  }
  std::vector<std::string> pressed;
  std::vector<Ref*> senders;
};

TEST_F(MenuTest, PressCallsTheHandlerWithTheItem) {
  Menu* m = menu();
  MenuItemSprite* ok = button(m, 160, 100, "ok");
  EXPECT_EQ(ok->getContentSize(), Size(100, 40));
  // The position is the centre of the button: 160 - 50 = 110 and 100 - 20 = 80, so it covers x 110
  // to 210 and y 80 to 120. The touches below stay inside that box but move a little between began
  // and ended.
  EXPECT_EQ(ok->getBoundingBox(), Rect(110, 80, 100, 40));

  driver().touchBegan(200, 110);
  EXPECT_TRUE(ok->isSelected());
  EXPECT_TRUE(ok->getSelectedImage()->isVisible());
  EXPECT_FALSE(ok->getNormalImage()->isVisible());
  driver().touchEnded(205, 112);
  EXPECT_EQ(pressed, (std::vector<std::string>{"ok"}));
  EXPECT_EQ(senders, (std::vector<Ref*>{ok}));
  EXPECT_FALSE(ok->isSelected());
  EXPECT_TRUE(ok->getNormalImage()->isVisible());
}

TEST_F(MenuTest, MovingOffUnselectsAndEndingOffPressesNothing) {
  Menu* m = menu();
  MenuItemSprite* ok = button(m, 160, 100, "ok");
  driver().touchBegan(160, 100);
  // A y of 300 is far above the top edge at 120. Selection drops, but the menu keeps the touch, so
  // coming back to 101 selects the item again.
  driver().touchMoved(160, 300);
  EXPECT_FALSE(ok->isSelected());
  driver().touchMoved(160, 101);
  EXPECT_TRUE(ok->isSelected());
  driver().touchMoved(160, 300);
  driver().touchEnded(160, 300);
  EXPECT_TRUE(pressed.empty());

  // began off the item, ended on it: not a press either
  driver().touchBegan(160, 300);
  driver().touchEnded(160, 100);
  EXPECT_TRUE(pressed.empty());
}

TEST_F(MenuTest, SwitchedOffHiddenOrDisabledPressNothingAndPassTheTouchOn) {
  Node* below = Node::create();
  scene()->addChild(below);
  int belowSaw = 0;
  auto* l = EventListenerTouchOneByOne::create();
  // The count is raised before the comparison, so the result is true on each call: one expression
  // counts the touch and claims it.
  l->onTouchBegan = [&](Touch*, Event*) { return ++belowSaw > 0; };
  // The listener's node joined the scene before the menu's holder, so the menu is drawn later and
  // asked first. The counter rises only when the menu lets a touch through.
  director().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, below);

  Node* holder = Node::create();
  scene()->addChild(holder);
  Menu* m = Menu::create();
  holder->addChild(m);
  MenuItemSprite* ok = button(m, 160, 100, "ok");

  struct Case {
    const char* what;
    std::function<void()> apply, undo;
  };
  const std::vector<Case> cases = {
      {"menu off", [&] { m->setEnabled(false); }, [&] { m->setEnabled(true); }},
      {"menu hidden", [&] { m->setVisible(false); }, [&] { m->setVisible(true); }},
      {"ancestor hidden", [&] { holder->setVisible(false); }, [&] { holder->setVisible(true); }},
      {"item disabled", [&] { ok->setEnabled(false); }, [&] { ok->setEnabled(true); }},
  };
  // Each undo restores its own switch, so a case runs with just one thing turned off and a failure
  // points at that one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    belowSaw = 0;
    c.apply();
    driver().tap(160, 100);
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(belowSaw, 1);
    c.undo();
  }
  EXPECT_TRUE(m->isVisible());  // switched off stays visible
  // The same tap presses once all is restored, which shows that the silence above came from the
  // switches and not from a bad position.
  belowSaw = 0;
  driver().tap(160, 100);
  EXPECT_EQ(pressed, (std::vector<std::string>{"ok"}));
  EXPECT_EQ(belowSaw, 0);  // the menu swallowed it
}

TEST_F(MenuTest, LaterItemWinsWhereItemsOverlap) {
  Menu* m = menu();
  button(m, 160, 100, "first");
  button(m, 200, 100, "second");
  // The boxes cover x 110 to 210 and 150 to 250, so 180 lies in both and 120 only in the first.
  driver().tap(180, 100);
  driver().tap(120, 100);
  EXPECT_EQ(pressed, (std::vector<std::string>{"second", "first"}));
}

TEST_F(MenuTest, MenuAtGlobalZMinusOneIsAskedAfterEveryOtherNode) {
  Menu* row = menu();
  // Tree order alone would ask the menu first, because the field has local z -5. The global z of
  // -1 overrides that and puts the row last.
  row->setGlobalZOrder(-1.f);
  button(row, 160, 100, "row");
  Node* field = Node::create();
  scene()->addChild(field, -5);  // drawn below the menu in tree order
  std::vector<std::string> order;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*, Event*) {
    order.push_back("field");
    return true;  // claims but does not swallow
  };
  director().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, field);
  driver().tap(160, 100);
  EXPECT_EQ(order, (std::vector<std::string>{"field"}));
  EXPECT_EQ(pressed, (std::vector<std::string>{"row"}));
}

TEST_F(MenuTest, HandlerMayRemoveTheMenu) {
  Menu* m = Menu::create();
  scene()->addChild(m);
  // The handler drops the scene's reference while the menu is still delivering the touch, so the
  // menu and the item must survive until the handler has returned.
  auto* item = MenuItemSprite::create(image(50, 50), nullptr, [m](Ref*) { m->removeFromParent(); });
  item->setPosition(25, 25);
  m->addChild(item);
  frames(1);  // only the scene holds the menu now
  driver().tap(25, 25);
  EXPECT_TRUE(scene()->getChildren().empty());
  frames(1);
}

}  // namespace
}  // namespace engine
