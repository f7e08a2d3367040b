// Menus of sprite buttons. A press is a touch that begins on an enabled item
// of an enabled, visible-in-tree menu and ends on the same item; the item then
// calls its callback with itself as sender. While pressed an item shows its
// selected image. Inside a scroll view, a touch that has dragged the list
// further than a small slop presses nothing.
#pragma once

#include <functional>

#include "engine/node.h"

namespace engine {

class EventListenerTouchOneByOne;

class MenuItem : public Node {
 public:
  void setCallback(std::function<void(Ref*)> callback) { callback_ = std::move(callback); }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  bool isSelected() const { return selected_; }
  virtual void activate();  // calls the callback when enabled

 protected:
  MenuItem() = default;
  std::function<void(Ref*)> callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

// Shows `normal` or, while pressed, `selected` (each added as a child at
// (0, 0), anchor (0, 0)). Content size is the normal image's unless set.
class MenuItemSprite : public MenuItem {
 public:
  static MenuItemSprite* create(Node* normal, Node* selected,
                                std::function<void(Ref*)> callback = nullptr);
  Node* getNormalImage() const { return normal_; }
  Node* getSelectedImage() const { return selected_image_; }
  void selected() override;
  void unselected() override;

 private:
  MenuItemSprite() = default;
  Node* normal_ = nullptr;
  Node* selected_image_ = nullptr;
};

// Holds items; position (0, 0) and anchor (0, 0) by default, so an item's
// position is relative to the menu's position. Touch order follows the menu's
// global z order and tree position like any scene-graph listener; it swallows
// the touches it claims.
class Menu : public Node {
 public:
  static Menu* create();
  static Menu* createWithItem(MenuItem* item);
  void setEnabled(bool enabled) { enabled_ = enabled; }  // stays visible when off
  bool isEnabled() const { return enabled_; }
  void onEnter() override;
  void onExit() override;

 private:
  Menu() = default;
  ~Menu() override;
  MenuItem* itemForTouch(Vec2 worldPoint) const;
  bool takesTouches() const;
  bool insideDraggingScrollView() const;
  void setPressed(MenuItem* item);  // retains the pressed item
  bool enabled_ = true;
  MenuItem* pressed_ = nullptr;                     // retained while a press is in progress
  EventListenerTouchOneByOne* listener_ = nullptr;  // retained
};

}  // namespace engine
