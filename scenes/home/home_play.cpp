// The play menu: its panel, the fifteen spot rows and the play detail dialog.
#include "scenes/home/home_play.h"

#include <iterator>
#include <string>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "platform/audio_manager.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "text/localized_string.h"

namespace {

// Row 1 hangs from 1314 - 79 = 1235, the very top of the content, and row 15 from 129. One more
// row needs both this height and kFirstRowTop raised by 79.
constexpr float kListHeight = 1235;  // content height of the fifteen rows
constexpr int kFirstRowTop = 1314;   // row i hangs from 1314 - 79 i
constexpr int kRowStep = 79;
constexpr float kListMargin = 84;  // panel height above and below the list window
constexpr float kTextSize = 13;

std::string L(const std::string& key) { return LocalizedString(key.c_str(), ""); }

engine::Sprite* spriteOrEmpty(const std::string& file) {
  engine::Sprite* sprite = engine::Sprite::create(file);
  return sprite ? sprite : engine::Sprite::create();
}

// The menu's labels share one column centred at x 121; callers choose only the height and the
// vertical anchor.
engine::Label* panelLabel(const std::string& text, float anchorY, float y) {
  return createLabelOntline(text, 11, 0.5f, anchorY, 121, y, 0, engine::Color4B::WHITE,
                            kPlayOutline, 2);
}

using RowHandler = void (HomeScene::*)(engine::Ref*);
// Entry id - 1 belongs to spot id, so the order matters. The array's size is fixed by the spot
// count: too many entries fail to compile, but too few would leave null handlers at the end.
constexpr RowHandler kRowHandlers[ValueManager::kPlaySpotCount] = {
    &HomeScene::onClickListPlay1,  &HomeScene::onClickListPlay2,  &HomeScene::onClickListPlay3,
    &HomeScene::onClickListPlay4,  &HomeScene::onClickListPlay5,  &HomeScene::onClickListPlay6,
    &HomeScene::onClickListPlay7,  &HomeScene::onClickListPlay8,  &HomeScene::onClickListPlay9,
    &HomeScene::onClickListPlay10, &HomeScene::onClickListPlay11, &HomeScene::onClickListPlay12,
    &HomeScene::onClickListPlay13, &HomeScene::onClickListPlay14, &HomeScene::onClickListPlay15,
};

// The close area that triggers this sits inside the panel being removed; keep
// the node alive until the end of the frame.
template <class T>
void removeNode(engine::NodeRef<T>& node) {
  // An empty reference is accepted, so a label that was not built does no harm.
  if (!node) return;
  node->setVisible(false);
  node->retain();
  node->autorelease();
  node->removeFromParent();
  // Clearing the caller's reference is what lets later null tests, such as the one on viewPlay,
  // see that the menu is closed.
  node = nullptr;
}

}  // namespace

// Spot 1 is open from the start, and each later spot needs the action numbered one below it: spot
// 4 opens with action 3.
bool isOpenPlaySpot(int id) { return id == 1 || ValueManager::isGetAction(id - 1); }

unsigned long long playStamina() { return ValueManager::getStamina(); }

// Named once: the stamina tick asks every second.
const std::string& playPanelPicture(unsigned long long stamina) {
  static const std::string kNames[] = {"home/menu/view_play_0.png", "home/menu/view_play_1.png",
                                       "home/menu/view_play_2.png", "home/menu/view_play_3.png"};
  if (stamina < std::size(kNames)) return kNames[stamina];
  // One shared buffer serves stamina of 4 and more, so the next such call overwrites the text
  // behind an earlier reference. Copy the name if it has to last.
  static std::string other;
  other = "home/menu/view_play_" + std::to_string(stamina) + ".png";
  return other;
}

// Works like playPanelPicture but has its own buffer, so a panel name and a tab name can be held
// at the same time.
const std::string& playTabPicture(unsigned long long stamina) {
  static const std::string kNames[] = {"tab/tab_play_0.png", "tab/tab_play_1.png",
                                       "tab/tab_play_2.png", "tab/tab_play_3.png"};
  if (stamina < std::size(kNames)) return kNames[stamina];
  static std::string other;
  other = "tab/tab_play_" + std::to_string(stamina) + ".png";
  return other;
}

void HomeScene::onClickTabPlay(engine::Ref* sender) {
  (void)sender;
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  openMenuPlay();
}

// Builds the panel, its three labels, the list with its rows and the close area. The labels are
// added to the scene and not to the panel, so they do not go away with it, and
// onClickPlayMenuClose has to remove each one.
void HomeScene::openMenuPlay() {
  const unsigned long long stamina = playStamina();

  engine::Sprite* panel = spriteOrEmpty(playPanelPicture(stamina));
  panel->setAnchorPoint(engine::Vec2(0, 0));
  panel->setPosition(0, -10);
  addChild(panel);
  homeState.viewPlay = panel;
  const engine::Size size = panel->getContentSize();

  homeState.openedPlayRecoverLabel = panelLabel(ValueManager::getStrRecoveryAllTime(), 0.5f, 280);
  // Both recovery labels are built whatever the stamina and shown only at 0.
  homeState.openedPlayRecoverLabel->setVisible(stamina == 0);
  addChild(homeState.openedPlayRecoverLabel.get());
  homeState.openedPlayRecoverLabel2 = panelLabel(L("RECOVERY_ALL"), 0.5f, 268);
  homeState.openedPlayRecoverLabel2->setVisible(stamina == 0);
  addChild(homeState.openedPlayRecoverLabel2.get());
  homeState.openedPlayTabLabel = panelLabel(L("PLAY"), 0, 243);
  addChild(homeState.openedPlayTabLabel.get());

  engine::ScrollView* list = addMenuList(panel, size.height - kListMargin, kListHeight);
  for (int id = 1; id <= ValueManager::kPlaySpotCount; ++id) {
    list->addChild(createPlayList(0, 1, 10, kFirstRowTop - kRowStep * id, id));
  }

  homeState.closeTabPlay = createMenuClose(0, 0, 86, 235, 2);
  panel->addChild(homeState.closeTabPlay.get());

  runTutorialHook(TutorialHook::kOpenMenuPlay);
}

engine::Menu* HomeScene::createPlayList(int anchorX, int anchorY, int x, int y, int id) {
  // Building a row also switches the home buttons off, so they are off once the menu is open.
  // onClickPlayMenuClose turns them on again.
  disableButton();
  const bool open = isOpenPlaySpot(id);
  const std::string picture = open ? "home/play/play_list_" + std::to_string(id) + "_act.png"
                                   : std::string("home/play/play_list.png");
  // The table lookup needs an id from 1 to the spot count. The pointer is copied into the lambda,
  // so it stays valid after this method returns.
  const RowHandler handler = kRowHandlers[id - 1];
  const ListRow listRow = createListRow(
      picture, [this, handler](engine::Ref* sender) { (this->*handler)(sender); }, anchorX, anchorY,
      x, y);
  engine::MenuItemSprite* row = listRow.item;

  row->addChild(createLabel(open ? L(ValueManager::keyWithId("PLAY_SPOT_NAME_", id)) : L("UNKNOWN"),
                            kTextSize, 0, 0, 76, 42, 2));
  // The full-width colon belongs to the row captions in every language.
  engine::Label* level =
      createLabel(L("UPDATE_LEVEL") + "\uFF1A" + ValueManager::getStrUpdateLevelPlaySpot(id),
                  kTextSize, 1, 0, 292, 20, 1);
  engine::Label* engaged =
      createLabel(L("ENGAGED_PER_LIST") + "\uFF1A" + ValueManager::getStrEngagedPerPlaySpot(id),
                  kTextSize, 1, 0, 292, 4, 1);
  // Locked rows get these two labels as well but keep them hidden, leaving the UNKNOWN name as
  // their only caption.
  level->setVisible(open);
  engaged->setVisible(open);
  row->addChild(level);
  row->addChild(engaged);
  return listRow.menu;
}

// The table's handler type receives only the sender, so each of these methods exists to supply its
// row's number to the common handler.
void HomeScene::onClickListPlay1(engine::Ref* sender) { onClickListPlay(1, sender); }
void HomeScene::onClickListPlay2(engine::Ref* sender) { onClickListPlay(2, sender); }
void HomeScene::onClickListPlay3(engine::Ref* sender) { onClickListPlay(3, sender); }
void HomeScene::onClickListPlay4(engine::Ref* sender) { onClickListPlay(4, sender); }
void HomeScene::onClickListPlay5(engine::Ref* sender) { onClickListPlay(5, sender); }
void HomeScene::onClickListPlay6(engine::Ref* sender) { onClickListPlay(6, sender); }
void HomeScene::onClickListPlay7(engine::Ref* sender) { onClickListPlay(7, sender); }
void HomeScene::onClickListPlay8(engine::Ref* sender) { onClickListPlay(8, sender); }
void HomeScene::onClickListPlay9(engine::Ref* sender) { onClickListPlay(9, sender); }
void HomeScene::onClickListPlay10(engine::Ref* sender) { onClickListPlay(10, sender); }
void HomeScene::onClickListPlay11(engine::Ref* sender) { onClickListPlay(11, sender); }
void HomeScene::onClickListPlay12(engine::Ref* sender) { onClickListPlay(12, sender); }
void HomeScene::onClickListPlay13(engine::Ref* sender) { onClickListPlay(13, sender); }
void HomeScene::onClickListPlay14(engine::Ref* sender) { onClickListPlay(14, sender); }
void HomeScene::onClickListPlay15(engine::Ref* sender) { onClickListPlay(15, sender); }

// The flag comes from onFieldTouchBegan, which sets it at the start of a touch when y is 230 or
// less.
void HomeScene::onClickListPlay(int id, engine::Ref* sender) {
  (void)sender;
  // Rows scrolled out of the list window still take touches; only a touch that
  // began down in the menu may open a spot.
  if (homeState.isOpenMenu) openDetailPlay(id);
}

void HomeScene::openDetailPlay(int id) {
  if (homeState.spriteDetail) return;
  // With the close area off, the panel cannot be closed underneath the dialog.
  if (homeState.closeTabPlay) homeState.closeTabPlay->setEnabled(false);
  homeState.selectedPlayId = id;
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  homeState.CAN_CLEANING = false;
  visibleDetailBackground();

  const bool open = isOpenPlaySpot(id);
  const std::string large = "home/play/play_large_" + std::to_string(id) + "_act.png";
  engine::Sprite* body =
      spriteOrEmpty(open ? "home/play/view_play_act.png" : "home/play/view_play.png");
  body->setAnchorPoint(engine::Vec2(0, 0));
  body->setPosition(10, 80);
  addChild(body);
  homeState.spriteDetail = body;
  engine::Sprite* image = spriteOrEmpty(open ? large : std::string("home/play/play_large.png"));
  image->setAnchorPoint(engine::Vec2(0, 0));
  image->setPosition(30, 192);
  // The image is added to the scene after the body, so it lies over it. It is not the body's
  // child, unlike in the Of and Tg dialogs, so removing the body alone would leave it on the
  // screen.
  addChild(image);
  homeState.detailImage = image;

  const engine::Size size = body->getContentSize();
  const int w = static_cast<int>(size.width);
  const int h = static_cast<int>(size.height);
  const std::string unknown = L("UNKNOWN");
  body->addChild(createLabelDetail(
      open ? L(ValueManager::keyWithId("PLAY_SPOT_NAME_", id)) : unknown, 18, 0, 1, 10, h - 12, 2));
  body->addChild(
      createLabelDetail(L(ValueManager::keyWithId(
                            open ? "PLAY_SPOT_DESCRIPTION_" : "PLAY_SPOT_DESCRIPTION_LOCKED_", id)),
                        kTextSize, 0, 0, 10, 90, 2));
  // A locked spot gets no share button, and further down no play button either; its texts show
  // UNKNOWN and the locked description.
  if (open) {
    if (engine::Menu* share =
            createButton("common/twitter.png", "common/twitter.png", 1, 1, w - 10, h - 10, 12)) {
      body->addChild(share);
    }
  }
  body->addChild(createLabelDetail(L("UPDATE_LEVEL"), kTextSize, 0, 0, 10, 73, 2));
  body->addChild(createLabelDetail(L("ENGAGED_PER_DETAIL"), kTextSize, 0, 0, 10, 57, 2));
  body->addChild(createLabelDetail(open ? ValueManager::getStrUpdateLevelPlaySpot(id) : unknown,
                                   kTextSize, 1, 0, w - 10, 73, 1));
  body->addChild(createLabelDetail(open ? ValueManager::getStrEngagedPerPlaySpot(id) : unknown,
                                   kTextSize, 1, 0, w - 10, 57, 1));

  const engine::Color4B white = engine::Color4B::WHITE;
  // Next to a play button the close button stands at 30 with its caption at 74. Alone it stands at
  // 106 and the caption takes the middle of the body, which for a width of 300 is 150, again 44 to
  // the right.
  const int closeX = open ? 30 : 106;
  if (engine::Menu* close =
          createButton("common/button_gray.png", "common/button_gray.png", 0, 0, closeX, 10, 1)) {
    body->addChild(close);
  }
  engine::Label* closeCaption =
      createLabelOntline(L("BUTTON_CLOSE"), kTextSize, 0.5f, 0.5f, open ? 74.f : w / 2.f, 31, 0,
                         white, ValueManager::getOutlineColor(2), 2);
  closeCaption->setWidth(84);
  body->addChild(closeCaption);
  if (open) {
    homeState.buttonPlay =
        createButton("home/play/button_play.png", "home/play/button_play.png", 1, 0, w - 30, 10, 8);
    if (homeState.buttonPlay) body->addChild(homeState.buttonPlay.get());
    homeState.detailPlayLabel = createLabelOntline(L("BUTTON_PLAY"), kTextSize, 0, 0.5f, 148, 31, 2,
                                                   white, ValueManager::getOutlineColor(1), 2);
    homeState.detailPlayLabel->setWidth(84);
    body->addChild(homeState.detailPlayLabel.get());

    const unsigned long long stamina = playStamina();
    // Pointers to the references, so the loop can store each face in its own homeState member for
    // later use.
    engine::NodeRef<engine::Sprite>* faces[] = {&homeState.viewPlayButtonStamina1,
                                                &homeState.viewPlayButtonStamina2,
                                                &homeState.viewPlayButtonStamina3};
    const int faceX[] = {w - 88, w - 71, w - 53};
    // Every face is created and only its visibility depends on stamina. The thresholds run 3, 2, 1
    // from left to right, so stamina 2 shows the second and third face, and anything from 3
    // upwards shows all of them.
    for (int i = 0; i < 3; ++i) {
      engine::Sprite* face = spriteOrEmpty("home/play/button_play_face.png");
      face->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      face->setPosition(static_cast<float>(faceX[i]), 32);
      // The faces fill from the right: stamina 1 shows face 3 only.
      face->setVisible(stamina >= static_cast<unsigned long long>(3 - i));
      body->addChild(face);
      *faces[i] = face;
    }
  }

  runTutorialHook(TutorialHook::kOpenDetailPlay);
}

void HomeScene::onClickPlayMenuClose(engine::Ref* sender) {
  (void)sender;
  // A second tap after the panel has gone ends here, before the sound and the tutorial hook can
  // run twice.
  if (!homeState.viewPlay) return;
  AudioManager::playSE(homeState.isPlayMusic, "se/cancel.mp3");
  removeNode(homeState.viewPlay);
  removeNode(homeState.openedPlayRecoverLabel);
  removeNode(homeState.openedPlayRecoverLabel2);
  removeNode(homeState.openedPlayTabLabel);
  // The close area is a child of the panel and left the scene with it, so only the reference has
  // to be dropped.
  homeState.closeTabPlay = nullptr;
  enableButton();

  // Stamina is read afresh instead of being remembered from the opening, because it can change
  // while the menu is open. The home screen's recovery text is renewed only when it is about to be
  // shown.
  const bool empty = playStamina() == 0;
  homeState.playRecoverLabel->setVisible(empty);
  homeState.playRecoverLabel2->setVisible(empty);
  if (empty) homeState.playRecoverLabel->setString(ValueManager::getStrRecoveryAllTime());
  purgeCachedDataAfterFrame(this);

  runTutorialHook(TutorialHook::kPlayMenuClose);
}
