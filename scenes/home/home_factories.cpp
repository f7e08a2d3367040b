// Label, button, tab and close-area factories of the home screen.
#include <functional>

#include "engine/actions.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"

namespace {

using Handler = void (HomeScene::*)(engine::Ref*);

// Ties a number passed to a factory to the method a press calls. Numbers count only within their
// own table: 1 closes a dialog in kButtonKinds, opens the actions menu in kTabKinds and closes
// that menu in kCloseKinds.
struct KindHandler {
  int kind;
  Handler handler;
};

// Button kinds whose handlers exist; any other kind above 0 gets a tinted
// button without handler.
constexpr KindHandler kButtonKinds[] = {
    {1, &HomeScene::onClickButtonClose},          {5, &HomeScene::onClickButtonRankup},
    {6, &HomeScene::onClickButtonRankupDo},       {7, &HomeScene::onClickButtonAction},
    {8, &HomeScene::onClickButtonPlay},           {9, &HomeScene::onClickButtonUse},
    {10, &HomeScene::onClickButtonTwitterAction}, {12, &HomeScene::onClickButtonTwitterPlay},
    {14, &HomeScene::onClickButtonUseTg},         {15, &HomeScene::onClickButtonOf},
    {16, &HomeScene::onClickButtonShare},         {17, &HomeScene::onClickButtonMovie},
    {19, &HomeScene::onClickButtonMoviePlay},     {20, &HomeScene::proceedTutorial},
    {22, &HomeScene::onClickButtonReview},
};

constexpr KindHandler kTabKinds[] = {
    {1, &HomeScene::onClickTabAction},
    {2, &HomeScene::onClickTabPlay},
    {3, &HomeScene::onClickTabHistory},
    {4, &HomeScene::onClickTabAchievement},
};

constexpr KindHandler kCloseKinds[] = {
    {1, &HomeScene::onClickActionMenuClose},
    {2, &HomeScene::onClickPlayMenuClose},
};

// 180 of 255 leaves about 71 percent of each colour channel, which darkens a pressed picture
// without needing a second image.
constexpr engine::Color3B kPressedTint{180, 180, 180};
constexpr engine::Color4B kRefusalOutline{150, 30, 36, 255};
constexpr engine::Color4B kSuccessOutline{35, 86, 126, 255};

// Looks a kind up and binds its method to the scene. A kind missing from the table, such as 11
// among the buttons, gives an empty function. The scene is captured as a bare pointer, so the
// button must not outlive it.
template <std::size_t N>
std::function<void(engine::Ref*)> handlerFor(HomeScene* scene, const KindHandler (&table)[N],
                                             int kind) {
  for (const KindHandler& row : table) {
    if (row.kind == kind) {
      const Handler handler = row.handler;
      return [scene, handler](engine::Ref* sender) { (scene->*handler)(sender); };
    }
  }
  return nullptr;
}

// Aligns the lines within the label; where the label sits is decided by its anchor. Note that 0
// means centred and 2 means left. Other values leave the label's own default.
void applyAlignment(engine::Label* label, int align) {
  switch (align) {
    case 0:
      label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
      break;
    case 1:
      label->setHorizontalAlignment(engine::TextHAlignment::RIGHT);
      break;
    case 2:
      label->setHorizontalAlignment(engine::TextHAlignment::LEFT);
      break;
    default:
      break;
  }
}

// normal must exist; a missing pressed picture gives an empty sprite.
engine::Menu* wrapButton(engine::Sprite* normal, engine::Sprite* pressed, bool tinted,
                         std::function<void(engine::Ref*)> callback, int anchorX, int anchorY,
                         int x, int y) {
  if (!pressed) pressed = engine::Sprite::create();
  // Colours the sprite itself, so the pressed sprite has to be a different object from the normal
  // one, even when both show the same picture.
  if (tinted) pressed->setColor(kPressedTint);
  auto* item = engine::MenuItemSprite::create(normal, pressed, std::move(callback));
  // The anchor is set on the item and the position on the menu, so x and y say where the item's
  // anchor point lands in the parent.
  item->setAnchorPoint(engine::Vec2(static_cast<float>(anchorX), static_cast<float>(anchorY)));
  engine::Menu* menu = engine::Menu::createWithItem(item);
  menu->setPosition(static_cast<float>(x), static_cast<float>(y));
  return menu;
}

}  // namespace

// Shared base of the home screen's labels. An outline width of 0 skips the outline altogether, and
// the outline colour is then ignored, as with createLabelDetail().
engine::Label* createLabelOntline(const std::string& text, float size, float anchorX, float anchorY,
                                  float x, float y, int align, engine::Color4B textColor,
                                  engine::Color4B outlineColor, int outlineWidth) {
  engine::Label* label =
      engine::Label::createWithSystemFont(text, ValueManager::getSystemFont(), size);
  if (outlineWidth != 0) label->enableOutline(outlineColor, outlineWidth);
  label->setTextColor(textColor);
  label->setAnchorPoint(engine::Vec2(anchorX, anchorY));
  label->setPosition(x, y);
  applyAlignment(label, align);
  return label;
}

// Adds a vertical list to the panel and returns it for the caller to fill. Rows are placed in
// content coordinates, counted upwards from the bottom of the content.
engine::ScrollView* addMenuList(engine::Node* panel, float windowHeight, float contentHeight) {
  const float width = panel->getContentSize().width;
  engine::ScrollView* list = engine::ScrollView::create(engine::Size(width, windowHeight));
  list->setDirection(engine::ScrollView::Direction::VERTICAL);
  list->setAnchorPoint(engine::Vec2(0, 0));
  list->setPosition(0, 10);
  list->setContentSize(engine::Size(width, contentHeight));
  // Starts at the top of the content. With a content of 1156 and a window of, say, 400, the offset
  // is -756, so heights 756 to 1156 show; an offset of 0 would show the last rows first.
  list->setContentOffset(engine::Vec2(0, -(contentHeight - windowHeight)), false);
  panel->addChild(list);
  return list;
}

// Unlike createButton(), this returns a row even when the picture is missing, with empty sprites
// in its place. The item comes back beside the menu because callers hang their labels on it.
ListRow createListRow(const std::string& picture, std::function<void(engine::Ref*)> onPress,
                      int anchorX, int anchorY, int x, int y) {
  engine::Sprite* normal = engine::Sprite::create(picture);
  if (!normal) normal = engine::Sprite::create();
  // Loaded a second time on purpose: wrapButton() tints the pressed sprite, and a shared one would
  // darken the row at rest as well.
  engine::Sprite* pressed = engine::Sprite::create(picture);
  engine::Menu* menu =
      wrapButton(normal, pressed, true, std::move(onPress), anchorX, anchorY, x, y);
  // The field's handler must see a touch (and record isOpenMenu) before a row.
  menu->setGlobalZOrder(-1);
  // The cast relies on wrapButton() having made the menu with this single MenuItemSprite as its
  // first child.
  return {menu, static_cast<engine::MenuItemSprite*>(menu->getChildren().front())};
}

engine::Label* HomeScene::createLabel(const std::string& text, float size, float anchorX,
                                      float anchorY, float x, float y, int align) {
  return createLabelOntline(text, size, anchorX, anchorY, x, y, align, engine::Color4B::WHITE,
                            engine::Color4B::BLACK, 2);
}

engine::Label* HomeScene::createLabelDetail(const std::string& text, float size, float anchorX,
                                            float anchorY, float x, float y, int align) {
  return createLabelOntline(text, size, anchorX, anchorY, x, y, align, engine::Color4B::BLACK,
                            engine::Color4B::BLACK, 0);
}

// Returns null when the normal picture is missing, so callers check the result or pass it through
// addIfBuilt(). Kind 0 gets neither tint nor handler.
engine::Menu* HomeScene::createButton(char const* normal, char const* selected, int anchorX,
                                      int anchorY, int x, int y, int kind) {
  engine::Sprite* normalSprite = engine::Sprite::create(normal);
  if (!normalSprite) return nullptr;
  engine::Sprite* pressedSprite = engine::Sprite::create(selected);
  return wrapButton(normalSprite, pressedSprite, kind != 0, handlerFor(this, kButtonKinds, kind),
                    anchorX, anchorY, x, y);
}

engine::Menu* HomeScene::createTab(char const* normal, char const* selected, int anchorX,
                                   int anchorY, int x, int y, int kind) {
  engine::Sprite* normalSprite = engine::Sprite::create(normal);
  if (!normalSprite) return nullptr;
  engine::Sprite* pressedSprite = engine::Sprite::create(selected);
  // Filled in here, although wrapButton() would do it too, so that the sprite stored in homeState
  // below is never null.
  if (!pressedSprite) pressedSprite = engine::Sprite::create();
  if (kind == 2) {
    homeState.normalButtonTabPlay = normalSprite;
    homeState.selectedButtonTabPlay = pressedSprite;
  }
  return wrapButton(normalSprite, pressedSprite, true, handlerFor(this, kTabKinds, kind), anchorX,
                    anchorY, x, y);
}

// Makes an unseen touch area of 70 by 60 over a picture that is already drawn. Opacity 0 hides it
// while the sprite still gives the item its size. One sprite serves both states, as nothing is
// tinted.
engine::Menu* HomeScene::createMenuClose(int anchorX, int anchorY, int x, int y, int kind) {
  engine::Sprite* area = engine::Sprite::create();
  area->setTextureRect(engine::Rect(0, 0, 70, 60));
  area->setColor(engine::Color3B::WHITE);
  area->setOpacity(0);
  auto* item = engine::MenuItemSprite::create(area, area, handlerFor(this, kCloseKinds, kind));
  item->setAnchorPoint(engine::Vec2(static_cast<float>(anchorX), static_cast<float>(anchorY)));
  engine::Menu* menu = engine::Menu::createWithItem(item);
  menu->setPosition(static_cast<float>(x), static_cast<float>(y));
  return menu;
}

// Centred on x and y, with lines limited to a width of 84: the close caption at x 54 spans 12 to
// 96 at most.
engine::Label* createButtonCaption(const std::string& text, float size, float x, float y,
                                   engine::Color4B outline) {
  engine::Label* label =
      createLabelOntline(text, size, 0.5f, 0.5f, x, y, 0, engine::Color4B::WHITE, outline, 2);
  label->setWidth(84);
  return label;
}

// Takes the null that createButton() returns for a missing picture, so a dialog still opens
// without that button.
void addIfBuilt(engine::Node* parent, engine::Node* child) {
  if (child) parent->addChild(child);
}

// Shows a short message that nobody has to clean up: it is gone after 0.3 seconds, and several may
// overlap when the button is pressed quickly.
void showRisingMessage(engine::Node* parent, const std::string& text, float x, float y,
                       bool success) {
  // White on a dark outline reads on the cream dialogs, the pictures and the
  // green buttons alike; a refusal is told apart by its red.
  const engine::Color4B outline = success ? kSuccessOutline : kRefusalOutline;
  riseAndFade(parent,
              createLabelOntline(text, 18, 0.5f, 0, x, y, 0, engine::Color4B::WHITE, outline, 3), x,
              y, 0.3f);
}

// Takes a label that has no parent yet and moves it to the starting point, whatever position it
// was created with. It rises 20 while fading out.
void riseAndFade(engine::Node* parent, engine::Label* label, float x, float y, float seconds) {
  label->setPosition(x, y);
  parent->addChild(label);
  // Movement and fading run side by side, and the removal waits for both. The label then leaves
  // its parent, so callers should not keep a pointer to it.
  label->runAction(engine::Sequence::create(
      {engine::Spawn::create({engine::MoveTo::create(seconds, engine::Vec2(x, y + 20)),
                              engine::FadeOut::create(seconds)}),
       engine::RemoveSelf::create()}));
}
