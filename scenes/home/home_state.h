// State of the home screen shared by its files. There is never more than one
// home screen alive, so it lives in one program-wide object, in two parts: the
// nodes of the screen being shown (with the flags that belong to that one
// screen), reset together when a screen is built, and the few values the game
// keeps from one home screen to the next. Nodes are named through weak
// references: the screen's tree owns them, and a name reads as none once its
// node is gone, so no handler can reach into a freed dialog or screen.
#pragma once

#include <array>
#include <string>

#include "engine/node.h"

namespace engine {
class Label;
class Menu;
class MenuItemSprite;
class Sprite;
}  // namespace engine

struct HomeScreenState {
  // Screen skeleton.
  engine::NodeRef<engine::Label> tapMoneyLabel;
  engine::NodeRef<engine::Label> heroLevelLabel;
  engine::NodeRef<engine::Label> ofPlusPer;
  engine::NodeRef<engine::Menu> buttonOf;
  engine::NodeRef<engine::Menu> buttonSharePowerup;
  engine::NodeRef<engine::Menu> buttonMovie;
  engine::NodeRef<engine::Label> shareBoostLabel;
  engine::NodeRef<engine::Menu> tabAction;
  engine::NodeRef<engine::Menu> tabPlay;
  engine::NodeRef<engine::Menu> tabAchivement;
  engine::NodeRef<engine::Menu> tabHistory;
  engine::NodeRef<engine::Sprite> normalButtonTabPlay;
  engine::NodeRef<engine::Sprite> selectedButtonTabPlay;
  engine::NodeRef<engine::Label> playRecoverLabel;
  engine::NodeRef<engine::Label> playRecoverLabel2;
  // Panels of the open actions / play menu; none while closed.
  engine::NodeRef<engine::Sprite> viewAction;
  engine::NodeRef<engine::Sprite> viewPlay;

  // Detail dialog slot.
  engine::NodeRef<engine::Sprite> spriteDetail;
  engine::NodeRef<engine::Sprite> detailImage;
  engine::NodeRef<engine::Sprite> detailBackGround;  // the dim layer
  engine::NodeRef<engine::Sprite> spriteDetailRankup;
  engine::NodeRef<engine::Sprite> spriteDetailReview;
  bool CAN_CLEANING = true;  // field and heroine react to taps; cleared while a dialog is open

  // Tap field and heroine.
  engine::NodeRef<engine::Sprite> fieldBgFooter;
  engine::NodeRef<engine::Sprite> fieldBg;
  engine::NodeRef<engine::MenuItemSprite> fieldBgSprite;
  engine::NodeRef<engine::Sprite> fieldHeroin;
  engine::NodeRef<engine::MenuItemSprite> fieldHeroinSprite;
  engine::NodeRef<engine::Sprite> fieldBubble;
  bool isVisibleBubble = false;  // talking: no walks, no reaction to taps

  // Actions menu and the action detail dialog; rows are indexed by id - 1.
  engine::NodeRef<engine::Label> openedActionTabLabel;
  engine::NodeRef<engine::Menu> closeTabAction;
  std::array<engine::NodeRef<engine::Label>, 14> ActionCountLabel{};
  std::array<engine::NodeRef<engine::Label>, 14> ActionGetMoney{};
  engine::NodeRef<engine::Label> detailActionNameLabel;
  engine::NodeRef<engine::Label> detailActionDescription;
  engine::NodeRef<engine::Label> detailActionCountLabel;
  engine::NodeRef<engine::Label> detailGetMoneyLabel;
  engine::NodeRef<engine::Label> detailGetActionCostLabel;
  engine::NodeRef<engine::Menu> detailTwitterButton;
  engine::NodeRef<engine::Label> detailActionRankOnButton;

  // Rank-up dialog values.
  engine::NodeRef<engine::Label> detailRankupTitleLabel;  // the action and its rank
  engine::NodeRef<engine::Label> detailCurrentRankLabel;
  engine::NodeRef<engine::Label> detailCurrentRankBonusLabel;
  engine::NodeRef<engine::Label> detailNextRankBonusLabel;
  engine::NodeRef<engine::Label> detailRankupUnlockedLevelLabel;
  engine::NodeRef<engine::Label> detailRankupCostLabel;

  // Play menu and play detail dialog; none while closed.
  engine::NodeRef<engine::Label> openedPlayRecoverLabel;
  engine::NodeRef<engine::Label> openedPlayRecoverLabel2;
  engine::NodeRef<engine::Label> openedPlayTabLabel;
  engine::NodeRef<engine::Menu> closeTabPlay;
  engine::NodeRef<engine::Label> detailPlayLabel;
  engine::NodeRef<engine::Menu> buttonPlay;
  engine::NodeRef<engine::Sprite> viewPlayButtonStamina1;
  engine::NodeRef<engine::Sprite> viewPlayButtonStamina2;
  engine::NodeRef<engine::Sprite> viewPlayButtonStamina3;

  // Tutorial. The bubble, its text and the proceed button live until step 26,
  // the arrow until step 27; all are none when no tutorial runs.
  engine::NodeRef<engine::Sprite> tutorialBubble;
  engine::NodeRef<engine::Label> tutorialLabel;
  engine::NodeRef<engine::Menu> tutorialButton;
  engine::NodeRef<engine::Label> tutorialButtonLabel;
  engine::NodeRef<engine::Sprite> tutorialArrow;

  // Labels of the open Of and Tg dialogs; none while closed.
  engine::NodeRef<engine::Label> detailOfPlusPer;
  engine::NodeRef<engine::Label> detailOfCount;
  engine::NodeRef<engine::Label> ofButtonLabel;
  engine::NodeRef<engine::Label> detailTgCount;
  engine::NodeRef<engine::Label> shareLimitLabel;
};

struct HomeValues {
  unsigned long long moneyRate = 0;  // income per second, copy of getMoneyRate()
  bool isReloadMoney = false;        // next money tick reloads both values from the store
  bool isPlayMusic = true;           // the sound switch, passed to every effect of the home screen
  int tutorialId = 0;                // 0: no tutorial
  bool isFlipMoveFieldHeroin = false;  // the heroine's latest move went to the right
  unsigned int currentMoveFieldHeroinWidth = 0;
  bool isOpenMenu = true;  // the latest field touch began at height 230 or below
  int selectedActionId = 1;
  int selectedPlayId = 1;  // spot of the play dialog opened last
};

struct HomeState : HomeScreenState, HomeValues {
  // A screen being built starts with no node of an earlier one.
  void resetScreen() { static_cast<HomeScreenState&>(*this) = HomeScreenState{}; }
};

extern HomeState homeState;

// Field pictures for the highest owned action id (0 when none is owned); the
// first purchase of an action swaps them in place.
std::string fieldBgPicture(int maximumActionId);
std::string fieldBgFooterPicture(int maximumActionId);

// Forgets the labels and buttons of the action detail dialog; its closing calls
// this, so a later refresh never reaches into a dialog that is gone.
void forgetActionDialog();
