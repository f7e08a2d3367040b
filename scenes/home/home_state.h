// State of the home screen shared by its files. There is never more than one
// home screen alive, so it lives in one program-wide object; node pointers
// point into the current screen's tree and are rebuilt by each build step.
#pragma once

#include <array>
#include <string>

namespace engine {
class Label;
class Menu;
class MenuItemSprite;
class Sprite;
}  // namespace engine

struct HomeState {
  // Screen skeleton.
  unsigned long long moneyRate = 0;  // income per second, copy of getMoneyRate()
  bool isReloadMoney = false;        // next money tick reloads both values from the store
  engine::Label* tapMoneyLabel = nullptr;
  engine::Label* heroLevelLabel = nullptr;
  engine::Label* ofPlusPer = nullptr;
  engine::Menu* buttonOf = nullptr;
  engine::Menu* buttonSharePowerup = nullptr;
  engine::Menu* buttonMovie = nullptr;
  engine::Label* shareBoostLabel = nullptr;
  engine::Menu* tabAction = nullptr;
  engine::Menu* tabPlay = nullptr;
  engine::Menu* tabAchivement = nullptr;
  engine::Menu* tabHistory = nullptr;
  engine::Sprite* normalButtonTabPlay = nullptr;
  engine::Sprite* selectedButtonTabPlay = nullptr;
  engine::Label* playRecoverLabel = nullptr;
  engine::Label* playRecoverLabel2 = nullptr;
  // Panels of the open actions / play menu; none while closed.
  engine::Sprite* viewAction = nullptr;
  engine::Sprite* viewPlay = nullptr;
  bool isPlayMusic = true;  // the sound switch, passed to every effect of this screen
  int tutorialId = 0;       // 0: no tutorial

  // Detail dialog slot.
  engine::Sprite* spriteDetail = nullptr;
  engine::Sprite* detailImage = nullptr;
  engine::Sprite* detailBackGround = nullptr;  // the dim layer
  engine::Sprite* spriteDetailRankup = nullptr;
  engine::Sprite* spriteDetailReview = nullptr;
  bool CAN_CLEANING = true;  // field and heroine react to taps; cleared while a dialog is open

  // Tap field and heroine.
  engine::Sprite* fieldBgFooter = nullptr;
  engine::Sprite* fieldBg = nullptr;
  engine::MenuItemSprite* fieldBgSprite = nullptr;
  engine::Sprite* fieldHeroin = nullptr;
  engine::MenuItemSprite* fieldHeroinSprite = nullptr;
  engine::Sprite* fieldBubble = nullptr;
  bool isFlipMoveFieldHeroin = false;  // the latest move went to the right
  unsigned int currentMoveFieldHeroinWidth = 0;
  bool isVisibleBubble = false;  // talking: no walks, no reaction to taps
  bool isOpenMenu = true;        // the latest field touch began at height 230 or below

  // Actions menu and the action detail dialog; rows are indexed by id - 1.
  engine::Label* openedActionTabLabel = nullptr;
  engine::Menu* closeTabAction = nullptr;
  std::array<engine::Label*, 14> ActionCountLabel{};
  std::array<engine::Label*, 14> ActionGetMoney{};
  int selectedActionId = 1;
  engine::Label* detailActionNameLabel = nullptr;
  engine::Label* detailActionDescription = nullptr;
  engine::Label* detailActionCountLabel = nullptr;
  engine::Label* detailGetMoneyLabel = nullptr;
  engine::Label* detailGetActionCostLabel = nullptr;
  engine::Menu* detailTwitterButton = nullptr;
  engine::Label* detailActionRankOnButton = nullptr;

  // Rank-up dialog values.
  engine::Label* detailCurrentRankLabel = nullptr;
  engine::Label* detailCurrentRankBonusLabel = nullptr;
  engine::Label* detailNextRankBonusLabel = nullptr;
  engine::Label* detailRankupUnlockedLevelLabel = nullptr;
  engine::Label* detailRankupCostLabel = nullptr;

  // Play menu and play detail dialog; none while closed.
  engine::Label* openedPlayRecoverLabel = nullptr;
  engine::Label* openedPlayRecoverLabel2 = nullptr;
  engine::Label* openedPlayTabLabel = nullptr;
  engine::Menu* closeTabPlay = nullptr;
  int selectedPlayId = 1;  // spot of the play dialog opened last
  engine::Label* detailPlayLabel = nullptr;
  engine::Menu* buttonPlay = nullptr;
  engine::Sprite* viewPlayButtonStamina1 = nullptr;
  engine::Sprite* viewPlayButtonStamina2 = nullptr;
  engine::Sprite* viewPlayButtonStamina3 = nullptr;

  // Tutorial. The bubble, its text and the proceed button live until step 26,
  // the arrow until step 27; all are none when no tutorial runs.
  engine::Sprite* tutorialBubble = nullptr;
  engine::Label* tutorialLabel = nullptr;
  engine::Menu* tutorialButton = nullptr;
  engine::Label* tutorialButtonLabel = nullptr;
  engine::Sprite* tutorialArrow = nullptr;

  // Labels of the open Of and Tg dialogs; none while closed.
  engine::Label* detailOfPlusPer = nullptr;
  engine::Label* detailOfCount = nullptr;
  engine::Label* ofButtonLabel = nullptr;
  engine::Label* detailTgCount = nullptr;
  engine::Label* shareLimitLabel = nullptr;
};

extern HomeState homeState;

// Field pictures for the highest owned action id (0 when none is owned); the
// first purchase of an action swaps them in place.
std::string fieldBgPicture(int maximumActionId);
std::string fieldBgFooterPicture(int maximumActionId);

// Forgets the labels and buttons of the action detail dialog; its closing calls
// this, so a later refresh never reaches into a dialog that is gone.
void forgetActionDialog();
