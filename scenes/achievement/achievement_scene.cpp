// Achievement screen: the scrolling list of fifty rows, its widgets and the
// way back to the home screen.
#include "scenes/achievement/achievement_scene.h"

#include <functional>
#include <string>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "platform/analytics.h"
#include "scenes/achievement/achievement_state.h"
#include "scenes/home/tab_screen.h"
#include "text/localized_string.h"

// The one instance shared by this screen and the claiming code. init resets and fills it; getLevel
// later uses it to reach the list and the claimed marks.
AchievementState achievementState;

namespace {

// Fifty rows of 86 take 4300, which leaves 166 for the heading above and the space below. Adding
// rows means raising this height and the row offsets in init together.
constexpr float kContentHeight = 4466;
constexpr float kRowPitch = 86;
constexpr engine::Color3B kPressedTint{180, 180, 180};

std::string L(char const* key) { return LocalizedString(key, ""); }

using Handler = void (AchievementScene::*)(engine::Ref*);
// One handler per row: the engine's menus call a bound member.
constexpr Handler kGetLevelHandlers[ValueManager::kAchievementCount] = {
    &AchievementScene::onClickGetLevelButton1,  &AchievementScene::onClickGetLevelButton2,
    &AchievementScene::onClickGetLevelButton3,  &AchievementScene::onClickGetLevelButton4,
    &AchievementScene::onClickGetLevelButton5,  &AchievementScene::onClickGetLevelButton6,
    &AchievementScene::onClickGetLevelButton7,  &AchievementScene::onClickGetLevelButton8,
    &AchievementScene::onClickGetLevelButton9,  &AchievementScene::onClickGetLevelButton10,
    &AchievementScene::onClickGetLevelButton11, &AchievementScene::onClickGetLevelButton12,
    &AchievementScene::onClickGetLevelButton13, &AchievementScene::onClickGetLevelButton14,
    &AchievementScene::onClickGetLevelButton15, &AchievementScene::onClickGetLevelButton16,
    &AchievementScene::onClickGetLevelButton17, &AchievementScene::onClickGetLevelButton18,
    &AchievementScene::onClickGetLevelButton19, &AchievementScene::onClickGetLevelButton20,
    &AchievementScene::onClickGetLevelButton21, &AchievementScene::onClickGetLevelButton22,
    &AchievementScene::onClickGetLevelButton23, &AchievementScene::onClickGetLevelButton24,
    &AchievementScene::onClickGetLevelButton25, &AchievementScene::onClickGetLevelButton26,
    &AchievementScene::onClickGetLevelButton27, &AchievementScene::onClickGetLevelButton28,
    &AchievementScene::onClickGetLevelButton29, &AchievementScene::onClickGetLevelButton30,
    &AchievementScene::onClickGetLevelButton31, &AchievementScene::onClickGetLevelButton32,
    &AchievementScene::onClickGetLevelButton33, &AchievementScene::onClickGetLevelButton34,
    &AchievementScene::onClickGetLevelButton35, &AchievementScene::onClickGetLevelButton36,
    &AchievementScene::onClickGetLevelButton37, &AchievementScene::onClickGetLevelButton38,
    &AchievementScene::onClickGetLevelButton39, &AchievementScene::onClickGetLevelButton40,
    &AchievementScene::onClickGetLevelButton41, &AchievementScene::onClickGetLevelButton42,
    &AchievementScene::onClickGetLevelButton43, &AchievementScene::onClickGetLevelButton44,
    &AchievementScene::onClickGetLevelButton45, &AchievementScene::onClickGetLevelButton46,
    &AchievementScene::onClickGetLevelButton47, &AchievementScene::onClickGetLevelButton48,
    &AchievementScene::onClickGetLevelButton49, &AchievementScene::onClickGetLevelButton50,
};

// The anchor goes to the item and the position to the menu around it, so x and y say where the
// item's anchor point lands.
engine::Menu* wrapItem(engine::MenuItemSprite* item, int anchorX, int anchorY, int x, int y) {
  item->setAnchorPoint(engine::Vec2(static_cast<float>(anchorX), static_cast<float>(anchorY)));
  engine::Menu* menu = engine::Menu::createWithItem(item);
  menu->setPosition(static_cast<float>(x), static_cast<float>(y));
  return menu;
}

// A missing pressed picture gives an empty sprite, so the button still works.
engine::Sprite* pictureOrEmpty(char const* file) {
  engine::Sprite* sprite = engine::Sprite::create(file);
  return sprite ? sprite : engine::Sprite::create();
}

}  // namespace

engine::Scene* AchievementScene::createScene() {
  return engine::sceneWithLayer(engine::createAutoreleased<AchievementScene>());
}

// Builds the whole screen from the saved state. The order matters: the shared state is reset
// first, the rows are then built and counted, and the completion flag is decided last.
bool AchievementScene::init() {
  if (!engine::Layer::init()) return false;
  const float w = engine::Director::getInstance().getVisibleSize().width;
  const int right = static_cast<int>(w) - 20;

  GoogleAnalyticsTracker::sendScreen("AchievementScene");
  // Drops the widget pointers and the cleared count of an earlier visit. It has to come before the
  // list is stored and the buttons are built; otherwise the count would carry on from the old
  // total.
  achievementState = AchievementState{};
  setKeyboardListener();

  tab_screen::addBackground(this);
  engine::ScrollView* list = tab_screen::addList(this, this, kContentHeight);
  achievementState.scrollView = list;

  // Kind 0 makes a plain picture without an action, used here as the plate behind the title.
  if (engine::Menu* plate =
          createButton("common/label.png", "common/label.png", 0, 1, 0, kContentHeight, 0)) {
    list->addChild(plate);
  }
  engine::Label* title = createLabel(L("ACHIEVEMENT"), 13, 0, 1, 10, kContentHeight - 4);
  // Replaces the black outline that createLabel sets.
  title->enableOutline(ValueManager::getOutlineColor(1), 2);
  list->addChild(title);
  list->addChild(createLabel(ValueManager::getStrClearedAchievementCount(), 13, 1, 1, w - 10,
                             kContentHeight - 32));

  // Gives the y of a row's element, going down 86 per id: with offset 4492, row 1 is at 4406 and
  // row 50 at 192. The smaller offsets below place names 8 and buttons 14 under the row's top
  // edge.
  auto rowTop = [](int id, float offset) { return offset - kRowPitch * static_cast<float>(id); };
  for (int id = 1; id <= ValueManager::kAchievementCount; ++id) {
    engine::Sprite* row = createAchievementList(0, 1, 10, rowTop(id, 4492), id);
    achievementState.listBackground[id - 1] = row;
    list->addChild(row);
  }
  for (int id = 1; id <= ValueManager::kAchievementCount; ++id) {
    list->addChild(createAchievementLabel(12, 0, 1, 20, rowTop(id, 4484), id));
  }
  for (int id = 1; id <= ValueManager::kAchievementCount; ++id) {
    // A locked row gets neither button nor mark. Its slot stays null, and it does not count as
    // cleared even if its condition holds, because counting happens in createAchievementButton.
    if (!isUnlockedArchive(id)) continue;
    const float top = rowTop(id, 4478);
    engine::Sprite* mark = createSprite("achievement/button_reward_got_reward.png", 1, 1,
                                        static_cast<float>(right), top);
    // Null means the picture could not be loaded; the row then has no button, but its mark is
    // still created.
    if (engine::Menu* button = createAchievementButton(1, 1, right, static_cast<int>(top), id)) {
      list->addChild(button);
    }
    achievementState.clearedAchievementButton[id - 1] = mark;
    list->addChild(mark);
    // The mark is for claims made during this visit, when getLevel shows it. A row claimed earlier
    // already has the claimed picture on its button.
    mark->setVisible(false);
  }

  // The count is complete only after the loop above. It covers cleared rows, claimed or not, and
  // once saved the flag is not written again here.
  if (!ValueManager::getValueBool("is_get_all_achievement_key") &&
      achievementState.clearedArchiveCount == ValueManager::kAchievementCount) {
    ValueManager::setValueBool("is_get_all_achievement_key", true);
  }

  if (engine::Menu* back = createButton("tab/tab_back.png", "tab/tab_back.png", 1, 0,
                                        static_cast<int>(w) - 8, 10, 1)) {
    addChild(back);
  }
  addChild(tab_screen::createBackCaption());
  return true;
}

void AchievementScene::setKeyboardListener() { tab_screen::listenForKeys(this); }

void AchievementScene::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  (void)event;
  // The back key takes the same way out as the back button; the handler ignores its sender, so
  // null will do.
  if (key == engine::KeyCode::BACK) onClickCloseButton(nullptr);
}

void AchievementScene::onClickCloseButton(engine::Ref* sender) {
  (void)sender;
  // Leaves through the helper for tab screens, which is handed this layer as the screen to leave.
  tab_screen::leaveForNewHome(this);
}

// Makes a picture button wrapped in its own menu, or returns null if the normal picture cannot be
// loaded, so callers must check before adding it. Kind 0 has no tint and no action; kind 1 darkens
// while pressed and closes the screen. Another nonzero kind would darken but do nothing.
engine::Menu* AchievementScene::createButton(char const* normal, char const* selected, int anchorX,
                                             int anchorY, int x, int y, int kind) {
  engine::Sprite* normalSprite = engine::Sprite::create(normal);
  if (!normalSprite) return nullptr;
  engine::Sprite* pressedSprite = pictureOrEmpty(selected);
  if (kind != 0) pressedSprite->setColor(kPressedTint);
  std::function<void(engine::Ref*)> action;
  // Captures this, so the button must not outlive the layer.
  if (kind == 1) action = [this](engine::Ref* sender) { onClickCloseButton(sender); };
  return wrapItem(engine::MenuItemSprite::create(normalSprite, pressedSprite, std::move(action)),
                  anchorX, anchorY, x, y);
}

// Makes a label in the font for the current language with a black outline; a caller wanting
// another outline sets it afterwards, as the title does.
engine::Label* AchievementScene::createLabel(const std::string& text, float size, float anchorX,
                                             float anchorY, float x, float y) {
  engine::Label* label =
      engine::Label::createWithSystemFont(text, ValueManager::getSystemFont(), size);
  label->enableOutline(engine::Color4B::BLACK, 2);
  label->setAnchorPoint(engine::Vec2(anchorX, anchorY));
  label->setPosition(x, y);
  return label;
}

engine::Sprite* AchievementScene::createSprite(char const* file, float anchorX, float anchorY,
                                               float x, float y) {
  (void)anchorX;
  (void)anchorY;
  // Never null, even when the file is missing, so init uses the mark without a check.
  engine::Sprite* sprite = pictureOrEmpty(file);
  sprite->setAnchorPoint(engine::Vec2(1, 1));
  sprite->setPosition(x, y);
  return sprite;
}

engine::Sprite* AchievementScene::createAchievementList(float anchorX, float anchorY, float x,
                                                        float y, int id) {
  engine::Sprite* row = pictureOrEmpty("achievement/list_achievement.png");
  // The picture named "cleared" serves for rows that are merely unlocked too. A row that meets its
  // condition while still locked also gets it, though its name stays hidden.
  if (isUnlockedArchive(id) || isClearedArchive(id)) {
    row->setTexture("achievement/list_achievement_cleared.png");
  }
  row->setAnchorPoint(engine::Vec2(anchorX, anchorY));
  row->setPosition(x, y);
  return row;
}

engine::Label* AchievementScene::createAchievementLabel(float size, float anchorX, float anchorY,
                                                        float x, float y, int id) {
  // The name is looked up by id, so row 7 uses the text ACHIEVEMENT_NAME_7. Locked rows share one
  // text that does not give the goal away.
  const std::string text = isUnlockedArchive(id)
                               ? L(ValueManager::keyWithId("ACHIEVEMENT_NAME_", id).c_str())
                               : L("CANT_DO_ACHIVEMENT");
  engine::Label* label =
      engine::Label::createWithSystemFont(text, ValueManager::getSystemFont(), size);
  label->setTextColor(engine::Color4B::BLACK);
  label->setAnchorPoint(engine::Vec2(anchorX, anchorY));
  label->setPosition(x, y);
  label->setWidth(180);
  return label;
}

// Builds the reward button of an unlocked row in one of three states: claimed, cleared but
// unclaimed, or not cleared. It also adds to the cleared count, so it must run once per row and
// visit.
engine::Menu* AchievementScene::createAchievementButton(int anchorX, int anchorY, int x, int y,
                                                        int id) {
  const bool claimed = isGotRewardArchive(id);
  const bool cleared = isClearedArchive(id);
  // Claimed is tested first, because a claimed row is normally still cleared and would otherwise
  // look claimable again.
  char const* picture = claimed   ? "achievement/button_reward_got_reward.png"
                        : cleared ? "achievement/button_reward_cleared.png"
                                  : "achievement/button_reward.png";
  // Counted before the picture is loaded, so a missing picture does not change the total that init
  // compares with kAchievementCount.
  if (cleared) ++achievementState.clearedArchiveCount;

  engine::Sprite* normal = engine::Sprite::create(picture);
  if (!normal) return nullptr;
  engine::Sprite* pressed = pictureOrEmpty(picture);
  if (cleared && !claimed) pressed->setColor(kPressedTint);
  std::function<void(engine::Ref*)> action;
  // Only a cleared, unclaimed row gets an action; for the others it stays empty. getLevel relies
  // on this, as it does not test the condition itself.
  if (cleared && !claimed) {
    // Id 1 takes entry 0. The lambda keeps its own copy of the member pointer, since this local is
    // gone when the button is tapped.
    const Handler handler = kGetLevelHandlers[id - 1];
    action = [this, handler](engine::Ref* sender) { (this->*handler)(sender); };
  }
  auto* item = engine::MenuItemSprite::create(normal, pressed, std::move(action));

  // The claimed picture is shown without a caption.
  if (!claimed) {
    // A cleared row shows its reward, so 1500 levels read as the translated "Lv." followed by
    // 1,500; other rows show the not-cleared text.
    const std::string text =
        cleared ? L("Lv.") + ValueManager::formatNumber(static_cast<unsigned long long>(
                                 ValueManager::getAchievementUpdateLevel(id)))
                : L("BUTTON_NOT_CLEARED");
    engine::Label* caption = engine::Label::createWithSystemFont(
        text, ValueManager::getSystemFont(), 13, engine::Size(cleared ? 84.f : 86.f, 0),
        engine::TextHAlignment::CENTER);
    caption->setTextColor(engine::Color4B::WHITE);
    // Kind 1 is the blue outline for a claimable reward, kind 2 the grey one for a goal not yet
    // reached.
    caption->enableOutline(ValueManager::getOutlineColor(cleared ? 1 : 2), 2);
    caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Measured from the item's right edge, so the caption keeps its distance from that edge
    // whatever the picture's width.
    caption->setPosition(item->getContentSize().width - 44, 21);
    item->addChild(caption);
  }
  return wrapItem(item, anchorX, anchorY, x, y);
}
