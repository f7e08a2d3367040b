// Item dialogs of the home screen: Of, Tg, the rewarded movie, the review
// prompt, and the caption of the share button.
#include <cstdlib>
#include <string>

#include "engine/application.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "platform/audio_manager.h"
#include "platform/native_launcher.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "text/language.h"
#include "text/localized_string.h"

namespace {

constexpr char kReviewUrlVariable[] = "ZARNET_REVIEW_URL";

std::string L(const std::string& key) { return LocalizedString(key.c_str(), ""); }

// True from step 1 up to and including lastStep; an id of 0 blocks nothing. The Of button passes
// 26 and the share and movie buttons pass 27, so at step 27 Of already opens while the other two
// still wait.
bool tutorialBlocks(int lastStep) {
  return homeState.tutorialId >= 1 && homeState.tutorialId <= lastStep;
}

// Seconds left as last stored, or 0 when the key has not been written, which callers treat as no
// countdown running.
int tgTimeLeft() { return engine::Settings::getInstance().getIntegerForKey("tg_time_left_key", 0); }

engine::Sprite* spriteOrEmpty(const char* file) {
  engine::Sprite* sprite = engine::Sprite::create(file);
  return sprite ? sprite : engine::Sprite::create();
}

// A dialog button and its caption, centred at (captionX, captionY): kind 1 is
// the grey close button, any other kind a green action button.
engine::Label* addDialogButton(HomeScene* home, engine::Sprite* body, int kind, int anchorX, int x,
                               int y, const char* key, float captionX, float captionY) {
  const bool close = kind == 1;
  const char* picture = close ? "common/button_gray.png" : "common/button_green.png";
  // The button goes in before its caption, so the text is drawn over the picture. The kind also
  // picks the caption's outline: colour 2 for close, colour 1 for an action.
  addIfBuilt(body, home->createButton(picture, picture, anchorX, 0, x, y, kind));
  engine::Label* caption = createButtonCaption(L(key), 13, captionX, captionY,
                                               ValueManager::getOutlineColor(close ? 2 : 1));
  body->addChild(caption);
  return caption;
}

// The Of and Tg dialogs: body, large picture, title and description.
engine::Sprite* addItemDialog(HomeScene* home, const char* picture, const char* title,
                              const char* description) {
  // The home buttons and the cleaning taps go off together here. Whatever ends the dialog has to
  // turn both back on, as afterVideo and onClickButtonUseTg do.
  home->disableButton();
  homeState.CAN_CLEANING = false;
  engine::Sprite* body = spriteOrEmpty("home/view_common.png");
  body->setAnchorPoint(engine::Vec2(0, 0));
  body->setPosition(10, 258);
  home->addChild(body);
  // A set spriteDetail also marks that a dialog is open: onClickButtonOf and openDetailPlay test
  // it and refuse to open a second one.
  homeState.spriteDetail = body;

  engine::Sprite* image = spriteOrEmpty(picture);
  image->setAnchorPoint(engine::Vec2(0, 0));
  image->setPosition(0, 132);
  body->addChild(image);
  homeState.detailImage = image;

  body->addChild(home->createLabelDetail(L(title), 18, 1, 1, 290, 230, 0));
  body->addChild(home->createLabelDetail(L(description), 13, 1, 1, 290, 204, 1));
  return body;
}

// The movie dialog and the review prompt: a text over a close button and one
// action button.
engine::Sprite* addPromptDialog(HomeScene* home, const char* file, const char* text, float textDrop,
                                int actionKind, const char* actionKey) {
  engine::Sprite* body = spriteOrEmpty(file);
  body->setAnchorPoint(engine::Vec2(0, 0));
  body->setPosition(60, 258);
  home->addChild(body);
  // The right-hand button and the text are placed from the picture's size. For a body 200 wide,
  // the action button ends at 190 and its caption is centred at 146, mirroring the close button's
  // 10 and 54.
  const engine::Size size = body->getContentSize();

  engine::Label* label =
      home->createLabelDetail(L(text), 13, 0.5f, 0.5f, size.width / 2, size.height - textDrop, 0);
  label->setWidth(230);
  body->addChild(label);

  addDialogButton(home, body, 1, 0, 10, 10, "BUTTON_CLOSE", 54, 31);
  addDialogButton(home, body, actionKind, 1, static_cast<int>(size.width) - 10, 10, actionKey,
                  size.width - 54, 31);
  // The body is returned rather than stored, because the callers keep it in different places: the
  // movie dialog in spriteDetail, the review prompt in spriteDetailReview.
  return body;
}

// The code share links carry for the device language.
const char* shareLanguageCode() {
  // Plain Chinese is treated as simplified, and a language without a case here falls back to
  // English.
  switch (text::currentLanguage()) {
    case engine::LanguageType::CHINESE:
    case engine::LanguageType::SIMPLIFIED_CHINESE:
      return "zh-CN";
    case engine::LanguageType::TRADITIONAL_CHINESE:
      return "zh-TW";
    case engine::LanguageType::KOREAN:
      return "ko";
    case engine::LanguageType::SPANISH:
      return "es";
    default:
      return "en";
  }
}

constexpr std::size_t kShareTextBytes = 255;  // the tweet buffer holds 256 with its NUL

// At most bytes bytes of text, never splitting a UTF-8 character.
std::string cutToBytes(const std::string& text, std::size_t bytes) {
  // Past this return, bytes is smaller than the text's size, so reading text[bytes] in the loop
  // stays in range.
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  // The loop has stepped back while the first byte to be dropped was a continuation byte. Three
  // characters of three bytes each, cut to 7, step back to 6 and keep two whole characters.
  return text.substr(0, bytes);
}

// A search limited to position 0 makes this a prefix test. It is case-sensitive and looks at
// nothing after the scheme.
bool isWebAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

// ---- Of ----

void HomeScene::onClickButtonOf(engine::Ref* sender) {
  (void)sender;
  if (tutorialBlocks(26) || homeState.spriteDetail) return;
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  createDetail(1);
  runTutorialHook(TutorialHook::kClickButtonOf);
}

void HomeScene::openDetailOf() {
  engine::Sprite* body = addItemDialog(this, "home/of_large.png", "OF", "OF_DESCRIPTION");
  body->addChild(createLabelDetail(L("CURRENT_EFFECT"), 13, 0, 0, 10, 92, 0));
  body->addChild(createLabelDetail(L("OF_POSSESSION_COUNT"), 13, 0, 0, 10, 76, 0));
  // This label and the count below are kept in homeState so that onClickButtonUse can rewrite them
  // while the dialog stays open.
  homeState.detailOfPlusPer =
      createLabelDetail(ValueManager::getStrOfPlusPer(), 13, 1, 0, 290, 92, 0);
  body->addChild(homeState.detailOfPlusPer.get());
  homeState.detailOfCount = createLabelDetail(ValueManager::getStrOfCount(), 13, 1, 0, 290, 76, 0);
  body->addChild(homeState.detailOfCount.get());

  addDialogButton(this, body, 1, 0, 50, 20, "BUTTON_CLOSE", 94, 41);
  // Cleared first, because with no Of held the button is not built and the label of an earlier
  // dialog would otherwise remain here.
  homeState.ofButtonLabel = nullptr;
  if (ValueManager::getOfCount() >= 1) {
    homeState.ofButtonLabel = addDialogButton(this, body, 9, 0, 162, 20, "BUTTON_USE", 206, 41);
  }
}

void HomeScene::onClickButtonUse(engine::Ref* sender) {
  (void)sender;
  const unsigned long long held = ValueManager::getOfCount();
  const unsigned long long used = ValueManager::getOfUsedCount();
  // With nothing held the tap is ignored in silence; at the upper limit it plays the failure
  // sound. Neither case spends anything.
  if (held == 0) return;
  if (used >= ValueManager::kMaxOfUsed) {
    AudioManager::playSE(homeState.isPlayMusic, "se/itemclick_failed.mp3");
    return;
  }
  AudioManager::playSE(homeState.isPlayMusic, "se/okanefuel.mp3");

  engine::Label* rising =
      createLabelOntline(L("BUTTON_USE_OF"), 18, 0.5f, 0, 0, 0, 0, engine::Color4B::WHITE,
                         engine::Color4B{218, 142, 29, 0}, 3);
  rising->setColor(engine::Color3B{246, 168, 33});
  riseAndFade(this, rising, 216, 306, 0.5f);

  // The check above guarantees held is at least 1, so the unsigned subtraction cannot wrap. With 3
  // held and 7 used, the store then has 2 and 8.
  ValueManager::setValueULongLong("of_count_key", held - 1);
  ValueManager::setValueULongLong("of_used_count_key", used + 1);

  refreshMoneyRate();
  // Read back only after both counts are stored, then shared by the home label and the dialog's
  // label. Either may be absent, hence the null checks.
  const std::string plusPer = ValueManager::getStrOfPlusPer();
  if (homeState.ofPlusPer) homeState.ofPlusPer->setString(plusPer);
  if (homeState.detailOfPlusPer) homeState.detailOfPlusPer->setString(plusPer);
  if (homeState.detailOfCount) homeState.detailOfCount->setString(ValueManager::getStrOfCount());

  runTutorialHook(TutorialHook::kClickButtonUse);
}

// ---- Tg ----

void HomeScene::onClickButtonShare(engine::Ref* sender) {
  (void)sender;
  if (tutorialBlocks(27)) return;
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  createDetail(2);
}

void HomeScene::openDetailShare() {
  engine::Sprite* body = addItemDialog(this, "home/tap_large.png", "TG", "TG_DESCRIPTION");
  const float w = body->getContentSize().width;
  body->addChild(createLabelDetail(L("TG_POSSESSION_COUNT"), 13, 0, 0, 10, 68, 0));
  homeState.detailTgCount =
      createLabelDetail(ValueManager::getStrTgCount(), 13, 1, 0, w - 10, 68, 1);
  body->addChild(homeState.detailTgCount.get());
  homeState.shareLimitLabel =
      createLabelDetail(ValueManager::getNextGetTgTime(), 13, 1, 0, w - 10, 98, 1);
  homeState.shareLimitLabel->setVisible(ValueManager::isLimitSharePowerupTime());
  body->addChild(homeState.shareLimitLabel.get());

  // The use button needs a Tg in hand and no boost already running. Without it the close button
  // moves from 50 to 106 to stand alone, and its caption follows 44 further right, at 94 or 150.
  const bool usable = ValueManager::getTgCount() >= 1 && !ValueManager::isTgTime();
  if (usable) addDialogButton(this, body, 14, 0, 162, 20, "BUTTON_USE", 206, 41);
  const int closeX = usable ? 50 : 106;
  addDialogButton(this, body, 1, 0, closeX, 20, "BUTTON_CLOSE", static_cast<float>(closeX + 44),
                  41);
}

void HomeScene::onClickButtonUseTg(engine::Ref* sender) {
  (void)sender;
  // Tested again at the tap, since the count and the boost can have changed after openDetailShare
  // decided to show the button.
  if (ValueManager::getTgCount() == 0 || ValueManager::isTgTime()) {
    AudioManager::playSE(homeState.isPlayMusic, "se/itemclick_failed.mp3");
    return;
  }
  AudioManager::playSE(homeState.isPlayMusic, "se/okanefuel.mp3");

  engine::Label* rising =
      createLabelOntline(L("BUTTON_USE_TG"), 18, 0.5f, 0, 0, 0, 0, engine::Color4B::WHITE,
                         engine::Color4B{35, 86, 126, 0}, 2);
  riseAndFade(this, rising, 220, 306, 0.3f);

  // The start moment is saved before the tap money text is read, so that text is asked for with
  // the use already recorded.
  ValueManager::saveNowMoment("use_tg_time_key");
  ValueManager::setPlusTgCount(-1);
  if (homeState.tapMoneyLabel) {
    homeState.tapMoneyLabel->setString(L("YEN_TAP_FRONT") + ValueManager::getStrOneTapMoney() +
                                       L("YEN_TAP_REAR"));
  }
  // The countdown starts now rather than at the next stamina tick.
  refreshShareBoostLabel();

  // Unlike the Of dialog, which stays open for another use, this one is finished after a single
  // use, so the home screen is handed back with the same steps as in afterVideo.
  homeState.CAN_CLEANING = true;
  invisibleDetailBackground();
  enableButton();
}

void HomeScene::refreshShareBoostLabel() {
  if (!homeState.shareBoostLabel) return;
  const int left = tgTimeLeft();
  std::string caption;
  // A running countdown comes first, then the wait for the next Tg, and the plain name is shown
  // when neither applies. With 45 seconds left, the caption is the AFTER text, a space, 45 and the
  // SECOND text.
  if (left > 0) {
    caption = L("AFTER") + " " + std::to_string(left) + L("SECOND");
  } else if (ValueManager::isLimitSharePowerupTime()) {
    caption = ValueManager::getNextGetTgTime();
  } else {
    caption = L("TG");
  }
  homeState.shareBoostLabel->setString(caption);
}

// ---- The rewarded movie ----

namespace {

// What the end of a video does to the home screen, with or without a reward.
// The movie dialog opens only from the home screen itself; with a menu open
// the open dialog is the menu's and the menu keeps the buttons off.
void afterVideo(HomeScene* home) {
  if (!homeState.viewAction && !homeState.viewPlay) {
    if (homeState.spriteDetail) {
      home->invisibleDetailBackground();
      home->enableButton();
    }
    // Each of these menus is held by a reference that may be empty, so the loop skips the null
    // ones.
    for (engine::Menu* menu :
         {homeState.tabAction.get(), homeState.tabPlay.get(), homeState.tabHistory.get(),
          homeState.buttonOf.get(), homeState.buttonSharePowerup.get()}) {
      if (menu) menu->setEnabled(true);
    }
    homeState.CAN_CLEANING = true;
  }
  // Hidden whether or not there was a reward. The button comes back when checkMovieAdKeys finds
  // the loaded key set, and until then that method takes its short branch for a hidden button.
  if (homeState.buttonMovie) homeState.buttonMovie->setVisible(false);
  AudioManager::resumeBGM("bgm/bgm_default.mp3");
}

}  // namespace

void HomeScene::loadedPlayMovieAd() {
  engine::Menu* button = homeState.buttonMovie.get();
  if (!button) return;
  // Every frame: the keys are read again only when the store changed (the
  // platform layer writes them) or the button did.
  const engine::Settings& store = engine::Settings::getInstance();
  // Taken before the keys are checked, so a write made during the check shows up as a difference
  // afterwards.
  const std::uint64_t changes = store.changeCount();
  const bool visible = button->isVisible();
  MovieAdSeen& seen = movieAdSeen_;
  // All four must hold to skip the frame: the last pass changed nothing, and the store, the button
  // and its visibility are still as they were then.
  if (seen.idle && seen.storeChanges == changes && seen.button == button &&
      seen.visible == visible) {
    return;
  }
  checkMovieAdKeys(button);
  const engine::Menu* after = homeState.buttonMovie.get();
  // A pass that changed something is not idle, so the next frame looks again. When the loaded key
  // makes a hidden button visible, for example, the following frame runs the branch for a visible
  // one.
  seen.idle = store.changeCount() == changes && after == button && after->isVisible() == visible;
  seen.storeChanges = changes;
  seen.button = button;
  seen.visible = visible;
}

void HomeScene::checkMovieAdKeys(engine::Menu* button) {
  // While the button is hidden only the loaded key matters; the reward and end-of-video keys are
  // read once it is visible.
  if (!button->isVisible()) {
    if (ValueManager::getValueBool("key_is_loaded_play_movie_ad")) button->setVisible(true);
    return;
  }
  if (ValueManager::getValueBool("key_is_get_coin_movie_ad")) {
    // Granted and cleared in this one pass on the main thread, so a reward
    // flag can pay out only once.
    ValueManager::setPlusTgCount(1);
    ValueManager::saveNowMoment("play_movie_ad_time_key");
    ValueManager::setValueBool("key_is_get_coin_movie_ad", false);
    ValueManager::setValueBool("key_is_enable_button_movie_ad", true);
    afterVideo(this);
    AudioManager::playSE(homeState.isPlayMusic, "se/itemclick.mp3");
    engine::messageBox(L("GET_TG"), "");
    return;
  }
  // This is the end of a video without a reward: no movie is loaded any more and the button's key
  // is enabled. Since afterVideo hides the button, the next pass does not come here again.
  if (!ValueManager::getValueBool("key_is_loaded_play_movie_ad") &&
      ValueManager::getValueBool("key_is_enable_button_movie_ad")) {
    afterVideo(this);
  }
}

void HomeScene::onClickButtonMovie(engine::Ref* sender) {
  (void)sender;
  if (tutorialBlocks(27)) return;
  // Three cases return in silence: the tutorial, a disabled button key and a Tg countdown still
  // running. Only the movie lock answers with the failure sound.
  if (!ValueManager::getValueBool("key_is_enable_button_movie_ad")) return;
  if (tgTimeLeft() != 0) return;
  if (ValueManager::isLockedMovieAd()) {
    AudioManager::playSE(homeState.isPlayMusic, "se/itemclick_failed.mp3");
    return;
  }
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  createDetail(4);
}

void HomeScene::openDetailMovie() {
  // addPromptDialog leaves the home buttons and the cleaning taps alone, so they are switched off
  // here; addItemDialog does this for its own dialogs.
  disableButton();
  homeState.CAN_CLEANING = false;
  homeState.spriteDetail =
      addPromptDialog(this, "home/view_movie.png", "MOVIE_DESCRIPTION", 36, 19, "BUTTON_WATCH");
}

void HomeScene::onClickButtonMoviePlay(engine::Ref* sender) {
  (void)sender;
  if (!ValueManager::getValueBool("key_is_enable_button_movie_ad")) return;
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  // The music stops before the platform layer takes over, and afterVideo starts it again.
  AudioManager::pauseBGM();
  NativeLauncher::playingVideoAd();
}

// ---- Share texts ----

std::string HomeScene::replaceShareUrl(const std::string& text, int id) {
  return ValueManager::replace(ValueManager::replace(text, "{language}", shareLanguageCode()),
                               "{id}", std::to_string(id));
}

std::string HomeScene::actionShareText(int id) const {
  const std::string prefix = "SHARE_TEXT_ACTION_" + std::to_string(id);
  const std::string head = L("SHARE_HASH_TAG") + " \n";
  std::string sentence = L(prefix + "_FRONT");
  const std::string tail =
      ValueManager::formatNumberShareText(getTotalMoney()) + " " + L(prefix + "_REAR");
  // A text too long for the buffer loses the end of its sentence, not its link.
  const std::size_t fixed = head.size() + tail.size();
  // The sentence gets what the other parts leave: with 20 bytes of head and 60 of tail, 255 - 80 =
  // 175. The comparison keeps the unsigned subtraction from wrapping; if the fixed parts alone
  // fill the buffer, the sentence is dropped and the last cut trims the end.
  sentence = cutToBytes(sentence, fixed < kShareTextBytes ? kShareTextBytes - fixed : 0);
  return cutToBytes(head + sentence + tail, kShareTextBytes);
}

void HomeScene::onClickButtonTwitterAction(engine::Ref* sender) {
  (void)sender;
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  const int id = homeState.selectedActionId;
  // The placeholders are filled in after the text was cut to size. That cannot lengthen it for ids
  // of up to four digits, since each language code is shorter than its placeholder. The temporary
  // string lives until this statement ends, so the pointer is good only during the call.
  NativeLauncher::openTweetDialog(replaceShareUrl(actionShareText(id), id).c_str(), nullptr, false);
}

// ---- The review prompt ----

void HomeScene::openDetailReview() {
  // The prompt can open over another dialog, which is hidden here and not removed; spriteDetail
  // keeps pointing to it.
  if (homeState.spriteDetail) {
    homeState.spriteDetail->setVisible(false);
    if (homeState.detailImage) homeState.detailImage->setVisible(false);
  }
  homeState.spriteDetailReview = addPromptDialog(
      this, "common/view_dialog.png", "GET_REVIEW_OF_PRESENT_HOME", 60, 22, "BUTTON_REVIEW");
}

void HomeScene::onClickButtonReview(engine::Ref* sender) {
  (void)sender;
  AudioManager::playSE(homeState.isPlayMusic, "se/click.mp3");
  // The store page is a deployment setting; the host passes --review-url here.
  const char* configured = std::getenv(kReviewUrlVariable);
  // getenv returns null for an unset variable, which must not reach the std::string constructor.
  // Unset and empty then take the same branch below.
  const std::string url = configured ? configured : "";
  if (url.empty()) {
    engine::log("HomeScene", "no store page configured (%s); nothing opened", kReviewUrlVariable);
  } else if (!isWebAddress(url)) {
    engine::log("HomeScene", "store page is not an http(s) address; nothing opened");
  } else if (engine::Application* app = engine::Application::getInstance()) {
    app->openURL(url);
  }
  ValueManager::setValueBool("is_review_get_of_key", true);
  onClickButtonClose(nullptr);
}
