/*
 * Turns touches into button presses. Entering the tree registers one touch listener: its began
 * handler picks an item and holds it in pressed_, the move handler toggles the item's selected
 * look, and the end handler activates the item if the touch is still over it. Leaving the tree, a
 * cancelled touch or a dragging scroll view drops the press without a callback. Extra references
 * are held around callbacks, since one may remove the item or the whole menu.
 */
#include "engine/menu.h"

#include "engine/director.h"
#include "engine/events.h"
#include "engine/scroll_view.h"

namespace engine {

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  retain();  // the callback may remove this item
  // Moved out (no allocation, unlike a copy) so the callback may replace itself.
  std::function<void(Ref*)> callback = std::move(callback_);
  callback(this);
  // A callback installed during the call stays; otherwise the old one goes back for the next
  // press.
  if (!callback_) callback_ = std::move(callback);
  release();
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected,
                                       std::function<void(Ref*)> callback) {
  auto* item = new MenuItemSprite();
  item->autorelease();
  item->setAnchorPoint(Vec2(0.5f, 0.5f));
  item->callback_ = std::move(callback);
  if (normal) {
    normal->setAnchorPoint(Vec2());
    normal->setPosition(Vec2());
    item->addChild(normal);
    item->normal_ = normal;
    item->setContentSize(normal->getContentSize());
  }
  // When both images are the same node it is added once, as the normal image, and a press then
  // changes nothing on screen.
  if (selected && selected != normal) {
    selected->setAnchorPoint(Vec2());
    selected->setPosition(Vec2());
    selected->setVisible(false);
    item->addChild(selected);
    item->selected_image_ = selected;
  }
  return item;
}

void MenuItemSprite::selected() {
  MenuItem::selected();
  if (selected_image_) {
    selected_image_->setVisible(true);
    if (normal_) normal_->setVisible(false);
  }
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  if (selected_image_) {
    selected_image_->setVisible(false);
    if (normal_) normal_->setVisible(true);
  }
}

Menu* Menu::create() {
  auto* menu = new Menu();
  menu->autorelease();
  menu->setContentSize(Director::getInstance().getVisibleSize());
  return menu;
}

Menu* Menu::createWithItem(MenuItem* item) {
  Menu* menu = create();
  if (item) menu->addChild(item);
  return menu;
}

Menu::~Menu() {
  setPressed(nullptr);
  if (listener_) {
    Director::getInstance().getEventDispatcher().removeEventListener(listener_);
    listener_->release();
  }
}

void Menu::setPressed(MenuItem* item) {
  // Retaining before releasing keeps the item alive when it is already the pressed one.
  if (item) item->retain();
  if (pressed_) pressed_->release();
  pressed_ = item;
}

bool Menu::takesTouches() const { return enabled_ && isVisibleInTree(); }

// Looks at every ancestor, so a menu nested several levels inside a scroll view is covered too.
bool Menu::insideDraggingScrollView() const {
  for (const Node* n = getParent(); n; n = n->getParent()) {
    if (auto* view = dynamic_cast<const ScrollView*>(n); view && view->isDragging()) return true;
  }
  return false;
}

MenuItem* Menu::itemForTouch(Vec2 worldPoint) const {
  // Item bounding boxes are in the menu's own space, so the world point is converted once and then
  // tested against each of them.
  const Vec2 local = convertToNodeSpace(worldPoint);
  const std::vector<Node*>& children = getChildren();
  // Last in draw order wins where items overlap.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    if (item->getBoundingBox().containsPoint(local)) return item;
  }
  return nullptr;
}

void Menu::onEnter() {
  Node::onEnter();
  // The listener is built on the first entry and kept; later entries register the same one again.
  if (!listener_) {
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* touch, Event*) {
      if (!takesTouches()) return false;
      MenuItem* item = itemForTouch(touch->getLocation());
      if (!item) return false;
      setPressed(item);
      item->selected();
      return true;
    };
    listener_->onTouchMoved = [this](Touch* touch, Event*) {
      if (!pressed_) return;
      if (insideDraggingScrollView()) {
        // The press ends for good here: later moves and the end of this touch find pressed_ null,
        // even if the drag stops.
        pressed_->unselected();
        setPressed(nullptr);
        return;
      }
      const bool over = itemForTouch(touch->getLocation()) == pressed_;
      if (over && !pressed_->isSelected()) pressed_->selected();
      if (!over && pressed_->isSelected()) pressed_->unselected();
    };
    listener_->onTouchEnded = [this](Touch* touch, Event*) {
      if (!pressed_) return;
      retain();  // the item's callback may tear the menu down
      MenuItem* item = pressed_;
      item->retain();
      // The press is cleared before the callback runs, so code called from it finds no press in
      // progress. The local reference keeps the item alive until the end.
      setPressed(nullptr);
      item->unselected();
      // All conditions are tested again because the menu may have been disabled or hidden, or the
      // item removed, since the touch began.
      if (takesTouches() && !insideDraggingScrollView() && item->getParent() == this &&
          itemForTouch(touch->getLocation()) == item) {
        item->activate();
      }
      item->release();
      release();
    };
    listener_->onTouchCancelled = [this](Touch*, Event*) {
      if (!pressed_) return;
      pressed_->unselected();
      setPressed(nullptr);
    };
  }
  Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_,
                                                                                      this);
}

void Menu::onExit() {
  // An item must not keep its selected look, or its extra reference, when the menu leaves the tree
  // in mid-touch.
  if (pressed_) {
    pressed_->unselected();
    setPressed(nullptr);
  }
  if (listener_) Director::getInstance().getEventDispatcher().removeEventListener(listener_);
  Node::onExit();
}

}  // namespace engine
