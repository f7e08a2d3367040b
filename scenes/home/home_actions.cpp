// The actions menu: fourteen rows in a scroll view, the action detail dialog,
// buying one copy and the story chapter of a first purchase.
#include <string>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/scroll_view.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "game/income_meter.h"
#include "game/value_manager.h"
#include "platform/audio_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/story/story_scene.h"
#include "text/localized_string.h"

namespace {

// kRowHandlers is sized by this count and indexed with id - 1. If the count grows past the
// fourteen listed handlers, the extra entries compile as null member pointers, so a new action
// needs its handler added in the same step.
constexpr int kRowCount = ValueManager::kActionCount;
// Rows hang from their top-left corners, row 1 at the top of the content.
constexpr float kListHeight = 1156.f;
// Row id has its top edge at kRowTop - kRowStep * id: row 1 at 1235 - 79 = 1156, exactly
// kListHeight, and row 14 at 1235 - 1106 = 129. Changing the step or the list height means working
// out this value again.
constexpr int kRowTop = 1235;
constexpr int kRowStep = 79;
// The panel's tab and frame take this much of its height above the list window.
constexpr float kPanelChrome = 84.f;
constexpr float kStoryFadeSeconds = 1.0f;
// Counted on the home screen's own timeline, which stands still under the story, so the wait is
// spent after the chapter and not during it.
constexpr float kAfterFirstPurchaseSeconds = 1.0f;
constexpr engine::Color4B kActionTabOutline{10, 94, 67, 255};
// Feedback of the buy button rises over the foot of the large picture, clear
// of the description and the figures below it. On the home screen, so that it
// is drawn above the picture.
constexpr float kMessageX = 160.f;
// The picture's lower edge is at 186, so a message starts 28 above it and, after the rise of 20 in
// riseAndFade(), ends at 234.
constexpr float kMessageY = 214.f;

constexpr char kBodyOwned[] = "home/action/view_action_act.png";
constexpr char kBodyUnknown[] = "home/action/view_action.png";

using RowHandler = void (HomeScene::*)(engine::Ref*);
// Entry id - 1 belongs to action id; the order of the list is what ties a row to its action.
constexpr RowHandler kRowHandlers[kRowCount] = {
    &HomeScene::onClickListAction1,  &HomeScene::onClickListAction2,
    &HomeScene::onClickListAction3,  &HomeScene::onClickListAction4,
    &HomeScene::onClickListAction5,  &HomeScene::onClickListAction6,
    &HomeScene::onClickListAction7,  &HomeScene::onClickListAction8,
    &HomeScene::onClickListAction9,  &HomeScene::onClickListAction10,
    &HomeScene::onClickListAction11, &HomeScene::onClickListAction12,
    &HomeScene::onClickListAction13, &HomeScene::onClickListAction14,
};

std::string L(const std::string& key) { return LocalizedString(key.c_str(), ""); }

std::string keyed(const char* prefix, int id) { return ValueManager::keyWithId(prefix, id); }

// The owned and unknown pictures differ only in the ending, so a row's look is settled by the flag
// passed in when it is built.
std::string rowPicture(int id, bool owned) {
  return keyed("home/action/action_list_", id) + (owned ? "_act.png" : ".png");
}

std::string largePicture(int id, bool owned) {
  return keyed("home/action/action_large_", id) + (owned ? "_act.png" : ".png");
}

// Sprite::create gives null for a picture that can't be loaded. The empty sprite lets callers
// position, measure and add the result without a check of their own.
engine::Sprite* spriteOrEmpty(const std::string& file) {
  engine::Sprite* sprite = engine::Sprite::create(file);
  return sprite ? sprite : engine::Sprite::create();
}

// Actions whose first purchase asks for a review.
bool isReviewAction(int id) { return id == 8 || id == 11 || id == 13; }

}  // namespace

// Drops the references only; the nodes themselves leave with the dialog body, which
// invisibleDetailBackground() removes just before calling this. All of them have to go together,
// because setStringActionLabel() tests the count label alone and then uses the name, money, cost
// and description labels unchecked.
void forgetActionDialog() {
  homeState.detailActionNameLabel = nullptr;
  homeState.detailActionDescription = nullptr;
  homeState.detailActionCountLabel = nullptr;
  homeState.detailGetMoneyLabel = nullptr;
  homeState.detailGetActionCostLabel = nullptr;
  homeState.detailTwitterButton = nullptr;
  homeState.detailActionRankOnButton = nullptr;
}

// The click sound is kept out of openMenuAction(), so that afterFirstPurchase() can rebuild the
// menu silently.
void HomeScene::onClickTabAction(engine::Ref* sender) {
  (void)sender;
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  openMenuAction();
}

// Builds the menu afresh at each opening, reading from ValueManager which actions are owned. Rows
// therefore don't have to change from unknown to owned in place: after a first purchase the menu
// is removed and opened again.
void HomeScene::openMenuAction() {
  engine::Sprite* panel = spriteOrEmpty("home/menu/view_action.png");
  panel->setAnchorPoint(engine::Vec2(0, 0));
  panel->setPosition(0, -10);
  addChild(panel);
  homeState.viewAction = panel;
  const engine::Size size = panel->getContentSize();

  // A child of the home screen, not of the panel, so removing the panel doesn't take it along;
  // removeActionMenu() removes it separately.
  homeState.openedActionTabLabel = createLabelOntline(L("ACTION"), 11, 0.5f, 0, 43, 242, 0,
                                                      engine::Color4B::WHITE, kActionTabOutline, 2);
  addChild(homeState.openedActionTabLabel.get());

  // The window is the panel's height less the 84 of tab and frame, while the content stays 1156
  // high; the difference is what can be scrolled.
  engine::ScrollView* list = addMenuList(panel, size.height - kPanelChrome, kListHeight);
  for (int id = 1; id <= kRowCount; ++id) {
    list->addChild(createActionList(0, 1, 10, kRowTop - kRowStep * id, id));
  }

  // Goes away with the panel, its parent. The reference is kept so that an open dialog can switch
  // the area off and its closing can switch it on again.
  homeState.closeTabAction = createMenuClose(0, 0, 8, 235, 1);
  panel->addChild(homeState.closeTabAction.get());
  runTutorialHook(TutorialHook::kOpenMenuAction);
}

// Builds one row and hands back its menu for the caller to add. The count and money labels are
// made for unknown actions too, but hidden, so both label arrays are filled for every id while the
// menu is open.
engine::Menu* HomeScene::createActionList(int anchorX, int anchorY, int x, int y, int id) {
  // Called for each row, while removeActionMenu() calls enableButton() once for the whole menu, so
  // the two calls are not paired one to one.
  disableButton();
  const bool owned = ValueManager::isGetAction(id);
  const std::string picture = rowPicture(id, owned);
  // Needs an id from 1 to kRowCount; 0 would read before the table.
  const RowHandler handler = kRowHandlers[id - 1];
  const ListRow row = createListRow(
      picture, [this, handler](engine::Ref* sender) { (this->*handler)(sender); }, anchorX, anchorY,
      x, y);
  engine::MenuItemSprite* item = row.item;

  const int width = static_cast<int>(item->getContentSize().width);
  item->addChild(
      createLabel(owned ? L(keyed("ACTION_NAME_", id)) : L("UNKNOWN"), 13, 0, 0, 80, 42, 2));
  // The temporary string behind c_str() lives until the end of this full expression, which is long
  // enough because createLabel() takes its text as a std::string.
  engine::Label* count =
      creatActionCountLabel(id, ValueManager::getStrActionCount(id).c_str(), width);
  engine::Label* money =
      creatActionGetMoneyLabel(id, ValueManager::getStrActionGetMoney(id).c_str(), width);
  count->setVisible(owned);
  money->setVisible(owned);
  item->addChild(count);
  item->addChild(money);
  return row.menu;
}

// Right-aligned by its anchor of 1, so the text ends 8 short of the row's right edge and grows to
// the left as the number gets longer. The label is recorded under id - 1 for
// setStringActionLabel() to update after a purchase.
engine::Label* HomeScene::creatActionCountLabel(int id, char const* text, int width) {
  engine::Label* label = createLabel(text, 13, 1, 0, static_cast<float>(width - 8), 20, 1);
  homeState.ActionCountLabel[id - 1] = label;
  return label;
}

// Laid out like the count label, 16 lower, and recorded in its own array; removeActionMenu()
// empties both arrays.
engine::Label* HomeScene::creatActionGetMoneyLabel(int id, char const* text, int width) {
  engine::Label* label = createLabel(text, 13, 1, 0, static_cast<float>(width - 8), 4, 1);
  homeState.ActionGetMoney[id - 1] = label;
  return label;
}

// A menu callback gets only the sender, so the action id is carried by the choice of function.
// Each of these passes its own number on to onClickListAction().
void HomeScene::onClickListAction1(engine::Ref*) { onClickListAction(1); }
void HomeScene::onClickListAction2(engine::Ref*) { onClickListAction(2); }
void HomeScene::onClickListAction3(engine::Ref*) { onClickListAction(3); }
void HomeScene::onClickListAction4(engine::Ref*) { onClickListAction(4); }
void HomeScene::onClickListAction5(engine::Ref*) { onClickListAction(5); }
void HomeScene::onClickListAction6(engine::Ref*) { onClickListAction(6); }
void HomeScene::onClickListAction7(engine::Ref*) { onClickListAction(7); }
void HomeScene::onClickListAction8(engine::Ref*) { onClickListAction(8); }
void HomeScene::onClickListAction9(engine::Ref*) { onClickListAction(9); }
void HomeScene::onClickListAction10(engine::Ref*) { onClickListAction(10); }
void HomeScene::onClickListAction11(engine::Ref*) { onClickListAction(11); }
void HomeScene::onClickListAction12(engine::Ref*) { onClickListAction(12); }
void HomeScene::onClickListAction13(engine::Ref*) { onClickListAction(13); }
void HomeScene::onClickListAction14(engine::Ref*) { onClickListAction(14); }

// Rows stay in the scene beneath an open dialog, so a press is dropped while spriteDetail is set;
// otherwise a second dialog would replace the references to the first and leave its nodes behind.
void HomeScene::onClickListAction(int id) {
  // A touch that began above the list window is on a row scrolled out of it.
  if (homeState.spriteDetail || !homeState.isOpenMenu) return;
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  openDetailAction(id);
}

// Opens the dialog for an action, owned or not. The dim layer, the body and the large picture are
// three separate children of the home screen, and the texts and buttons belong to the body.
// Expects no other detail dialog to be open: the references in homeState are overwritten without
// removing what they pointed to.
void HomeScene::openDetailAction(int id) {
  if (homeState.closeTabAction) homeState.closeTabAction->setEnabled(false);
  // The buy button carries no id; onClickButtonAction() and setStringActionLabel() both take the
  // action from here.
  homeState.selectedActionId = id;
  // Stays false for as long as the dialog is open; onClickButtonClose() and afterFirstPurchase()
  // set it back when they take the dialog down.
  homeState.CAN_CLEANING = false;
  // Added ahead of the body and the picture so that both are drawn over the dim layer.
  visibleDetailBackground();

  const bool owned = ValueManager::isGetAction(id);
  engine::Sprite* body = spriteOrEmpty(owned ? kBodyOwned : kBodyUnknown);
  body->setAnchorPoint(engine::Vec2(0, 0));
  body->setPosition(10, 80);
  addChild(body);
  homeState.spriteDetail = body;
  const engine::Size size = body->getContentSize();
  const float W = size.width, H = size.height;

  // Placed on the home screen and not in the body, so hiding or removing the body leaves it
  // standing. closeSecondLevel() and invisibleDetailBackground() each handle it on its own.
  homeState.detailImage = spriteOrEmpty(largePicture(id, owned));
  homeState.detailImage->setAnchorPoint(engine::Vec2(0, 0));
  homeState.detailImage->setPosition(10, 186);
  addChild(homeState.detailImage.get());

  const std::string unknown = L("UNKNOWN");
  homeState.detailActionNameLabel =
      createLabelDetail(owned ? L(keyed("ACTION_NAME_", id)) : unknown, 18, 0, 0, 10, H - 39, 2);
  body->addChild(homeState.detailActionNameLabel.get());

  body->addChild(createLabelDetail(L("ACTION_COUNT"), 13, 0, 0, 10, 90, 2));
  body->addChild(createLabelDetail(L("MONEY"), 13, 0, 0, 10, 73, 2));
  body->addChild(createLabelDetail(L("COST"), 13, 0, 0, 10, 57, 2));

  // Count and cost are shown for an unknown action as well; only its name, income and description
  // are withheld.
  homeState.detailActionCountLabel =
      createLabelDetail(ValueManager::getStrActionCount(id), 13, 1, 0, W - 10, 90, 0);
  body->addChild(homeState.detailActionCountLabel.get());
  homeState.detailGetMoneyLabel = createLabelDetail(
      owned ? ValueManager::getStrActionGetMoney(id) : unknown, 13, 1, 0, W - 10, 73, 0);
  body->addChild(homeState.detailGetMoneyLabel.get());
  homeState.detailGetActionCostLabel =
      createLabelDetail(ValueManager::getStrActionCost(id), 13, 1, 0, W - 10, 57, 1);
  body->addChild(homeState.detailGetActionCostLabel.get());

  homeState.detailActionDescription = createLabelDetail(
      owned ? L(keyed("ACTION_DESCRIPTION_", id)) : unknown, 13, 0, 0, 10, 110, 2);
  body->addChild(homeState.detailActionDescription.get());

  const int w = static_cast<int>(W), h = static_cast<int>(H);
  // Built for an unknown action too, only hidden, so that setStringActionLabel() can show it once
  // the action is owned. It is null when the picture is missing.
  homeState.detailTwitterButton = createButton(
      "common/and_share_btn.png", "common/and_share_btn.png", 1, 1, w - 10, h - 10, 10);
  if (homeState.detailTwitterButton) {
    homeState.detailTwitterButton->setVisible(owned);
    body->addChild(homeState.detailTwitterButton.get());
  }

  const engine::Color4B closeOutline = ValueManager::getOutlineColor(2);
  const engine::Color4B greenOutline = ValueManager::getOutlineColor(1);
  // The last argument picks the handler from the button table: 1 closes, 7 buys, 5 asks for the
  // rank-up. Captions are siblings of the buttons, so they appear even where a button could not be
  // built.
  addIfBuilt(body,
             createButton("common/button_gray.png", "common/button_gray.png", 0, 0, 10, 10, 1));
  body->addChild(createButtonCaption(L("BUTTON_CLOSE"), 13, 54, 31, closeOutline));
  addIfBuilt(body, createButton("common/button_green.png", "common/button_green.png", 1, 0, w - 10,
                                10, 7));
  body->addChild(createButtonCaption(L("BUTTON_ACTION"), 13, W - 54, 31, greenOutline));
  // The rank-up button is not added later to an open dialog; after a first purchase it appears
  // because afterFirstPurchase() closes the dialog and opens it again.
  if (owned) {
    addIfBuilt(
        body, createButton("common/button_green.png", "common/button_green.png", 0, 0, 106, 10, 5));
    body->addChild(createButtonCaption(L("BUTTON_RANKUP"), 13, W / 2, 31, greenOutline));
    homeState.detailActionRankOnButton =
        createButtonCaption(ValueManager::getStrActionRank(id), 10, W / 2, 18, greenOutline);
    body->addChild(homeState.detailActionRankOnButton.get());
  } else {
    homeState.detailActionRankOnButton = nullptr;
  }
  runTutorialHook(TutorialHook::kOpenDetailAction);
}

// Buys one copy of the selected action. A repeat purchase updates the open dialog, the row and the
// income at once. A first one pushes the story chapter and leaves those updates to
// afterFirstPurchase(), so the new income also starts only then.
void HomeScene::onClickButtonAction(engine::Ref* sender) {
  (void)sender;
  const int id = homeState.selectedActionId;
  // Read before the count changes, so the amount checked is the same as the amount taken.
  const unsigned long long price = ValueManager::getActionCost(id);
  // A count at the top of its range takes no more copies: one more would leave
  // the range every load brings counts into.
  if (getCurrentMoney() < price ||
      ValueManager::getActionCount(id) >= ValueManager::kMaxItemCount) {
    AudioManager::playSE(homeState.isPlayMusic, "se/itemclick_failed.mp3");
    showRisingMessage(this, L("BUTTON_CANT_ACTION"), kMessageX, kMessageY, false);
    return;
  }

  AudioManager::playSE(homeState.isPlayMusic, "se/itemclick.mp3");
  // Reached only when the money covers the price, so the subtraction of unsigned amounts can't
  // wrap below zero.
  minusCurrentMoney(price);
  const std::string countKey = keyed("action_count_key_", id);
  // The range check above ran on the count before this step, so the result is at most
  // kMaxItemCount. An action bought for the first time goes from 0 to 1, which selects the story
  // branch below.
  const unsigned long long count = ValueManager::getActionCount(id) + 1;
  ValueManager::setValueULongLong(countKey.c_str(), count);
  ValueManager::setActionCount(id, count);
  auto& store = engine::Settings::getInstance();
  store.setIntegerForKey("heroine_bubble_id_key", id);

  if (count != 1) {
    showRisingMessage(this, L("BUTTON_DO_ACTION"), kMessageX, kMessageY, true);
    setStringActionLabel();
    refreshMoneyRate();
    engine::log("main", "初回以外");
    runTutorialHook(TutorialHook::kClickButtonAction);
    return;
  }

  // StoryScene::createScene() takes no argument, so the chapter and the first-showing flag are
  // left in the settings before the scene is created.
  store.setIntegerForKey("for_story_action_id_key", id);
  store.setBoolForKey("is_first_show_story_key", true);
  // Marked before the push; resumeFirstShowing() asks for such a chapter through
  // unfinishedFirstShowing() and shows it again.
  StoryScene::markFirstShowing(id);
  // This timeline freezes while the story covers the screen, so the second
  // step runs about a second after the story has popped back.
  runAction(engine::Sequence::create(
      {engine::DelayTime::create(0), engine::CallFunc::create([] {
         engine::Director::getInstance().pushScene(StoryScene::createScene(), kStoryFadeSeconds);
       }),
       engine::DelayTime::create(kAfterFirstPurchaseSeconds),
       engine::CallFunc::create([this, id] { afterFirstPurchase(id); })}));
  engine::log("main", "初回");
  runTutorialHook(TutorialHook::kClickButtonAction);
}

// Repeats the story part of a first purchase without charging or counting again. An id of 0 means
// that no chapter is waiting.
void HomeScene::resumeFirstShowing() {
  const int id = StoryScene::unfinishedFirstShowing();
  if (id == 0) return;
  auto& store = engine::Settings::getInstance();
  store.setIntegerForKey("for_story_action_id_key", id);
  store.setBoolForKey("is_first_show_story_key", true);
  auto& director = engine::Director::getInstance();
  // Pushed in the frame this screen starts, so nothing on it can be touched
  // first; the chapter's seconds are this screen's covered time.
  IncomeMeter::played().start(director.getTotalTime(), director.getTotalFrames());
  director.pushScene(StoryScene::createScene(), kStoryFadeSeconds);
  // As after the purchase itself: the field, the income, the review prompt.
  runAction(
      engine::Sequence::create({engine::DelayTime::create(kAfterFirstPurchaseSeconds),
                                engine::CallFunc::create([this, id] { afterFirstPurchase(id); })}));
}

// Second half of a first purchase, run by the purchase itself or by resumeFirstShowing(). It
// brings the field pictures, labels and income up to date, then rebuilds the menu and the dialog
// if the menu is still open.
void HomeScene::afterFirstPurchase(int id) {
  // The player may have opened another action's dialog meanwhile; this step
  // is about the one just bought.
  homeState.selectedActionId = id;
  const int maximumActionId = ValueManager::getMaximumActionID();
  homeState.fieldBg->setTexture(fieldBgPicture(maximumActionId));
  homeState.fieldBgFooter->setTexture(fieldBgFooterPicture(maximumActionId));

  setStringActionLabel();
  refreshMoneyRate();

  // The player had a moment after the story to close the menu; then there is
  // nothing to reopen and nothing to close.
  const bool reopen = homeState.viewAction != nullptr;
  // The rank-up confirmation may have been opened in the meantime. It is a node of its own, which
  // invisibleDetailBackground() does not remove, so it would stay on top of the reopened dialog.
  if (homeState.spriteDetailRankup) {
    removeNode(homeState.spriteDetailRankup.get());
    homeState.spriteDetailRankup = nullptr;
  }
  // The old dialog goes first, then the menu, and both are built again in the opposite order,
  // leaving the dialog above the menu. openDetailAction() switches off the new close area and
  // clears CAN_CLEANING again.
  if (reopen) {
    invisibleDetailBackground();
    homeState.CAN_CLEANING = true;
    if (homeState.closeTabAction) homeState.closeTabAction->setEnabled(true);
    removeActionMenu();
    openMenuAction();
    openDetailAction(id);
  }
  // Asked even when the menu was closed meanwhile: the prompt comes once.
  if (isReviewAction(id) && !ValueManager::getValueBool("is_review_get_of_key")) {
    openDetailReview();
  }
}

// Refreshes whatever shows the selected action: the dialog if it is open and the menu row if the
// menu is. With neither open it changes nothing.
void HomeScene::setStringActionLabel() {
  const int id = homeState.selectedActionId;
  // Set only while the action dialog is open (closing it forgets them).
  if (homeState.detailActionCountLabel) {
    // Matters for a first purchase, when the dialog was opened with the unknown pictures; after a
    // repeat purchase it sets the same pictures again.
    if (homeState.spriteDetail) homeState.spriteDetail->setTexture(kBodyOwned);
    if (homeState.detailImage) homeState.detailImage->setTexture(largePicture(id, true));
    homeState.detailActionCountLabel->setString(ValueManager::getStrActionCount(id));
    homeState.detailGetMoneyLabel->setString(ValueManager::getStrActionGetMoney(id));
    homeState.detailGetActionCostLabel->setString(ValueManager::getStrActionCost(id));
    homeState.detailActionNameLabel->setString(L(keyed("ACTION_NAME_", id)));
    homeState.detailActionDescription->setString(L(keyed("ACTION_DESCRIPTION_", id)));
    if (homeState.detailTwitterButton) homeState.detailTwitterButton->setVisible(true);
  }
  // Null while the menu is closed, since removeActionMenu() empties the array. The index needs
  // selectedActionId to be at least 1.
  if (engine::Label* count = homeState.ActionCountLabel[id - 1].get()) {
    count->setString(ValueManager::getStrActionCount(id));
  }
  if (engine::Label* money = homeState.ActionGetMoney[id - 1].get()) {
    money->setString(ValueManager::getStrActionGetMoney(id));
  }
}

// A press that arrives after the menu has gone is ignored, so neither the sound nor the tutorial
// step runs twice.
void HomeScene::onClickActionMenuClose(engine::Ref* sender) {
  (void)sender;
  if (!homeState.viewAction) return;
  AudioManager::playSE(homeState.isPlayMusic, "se/cancel.mp3");
  removeActionMenu();
  purgeCachedDataAfterFrame(this);
  runTutorialHook(TutorialHook::kActionMenuClose);
}

// Takes the menu down without sound, tutorial step or cache purge, which lets afterFirstPurchase()
// use it for the rebuild. Each part is checked because removeNode() dereferences its argument.
void HomeScene::removeActionMenu() {
  if (homeState.viewAction) homeState.viewAction->setVisible(false);
  if (homeState.openedActionTabLabel) homeState.openedActionTabLabel->setVisible(false);
  enableButton();
  if (homeState.viewAction) removeNode(homeState.viewAction.get());
  if (homeState.openedActionTabLabel) removeNode(homeState.openedActionTabLabel.get());
  homeState.viewAction = nullptr;
  homeState.openedActionTabLabel = nullptr;
  homeState.closeTabAction = nullptr;
  // Row labels leave the scene with the panel; emptying both arrays keeps setStringActionLabel()
  // from writing to them.
  homeState.ActionCountLabel.fill(nullptr);
  homeState.ActionGetMoney.fill(nullptr);
}

// By this point the purchase has already raised the count, but homeState.moneyRate still holds the
// old income. Payment therefore has to come before the new rate is stored, or the time already
// passed would be paid at the higher one.
void HomeScene::refreshMoneyRate() {
  payIncome();  // the time until now earned at the old income
  homeState.moneyRate = ValueManager::getMoneyRate();
  if (engine::Label* rate = getGetMoneyRateLabel())
    rate->setString(ValueManager::getStrMoneyRate());
}
