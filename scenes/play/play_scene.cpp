/*
 * Plays a short timed scene whose outcome is read from settings, not decided here. init builds the
 * nodes, attaches a tap listener and ends with playEventEffect, which turns each row of kTimeline
 * that applies into its own delay-then-call action on the layer. The rows are functions without
 * captures, so they reach the nodes through the file-level references, and those must be filled
 * before the first row fires at 2.5 s. Nine more actions step the music volume down, and the row
 * at 10.4 s restores it and pops the scene.
 */
#include "scenes/play/play_scene.h"

#include <string>

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/label.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "platform/analytics.h"
#include "platform/audio_manager.h"
#include "text/localized_string.h"

engine::NodeRef<engine::Sprite> playBackground;
engine::NodeRef<engine::Sprite> playIllust;
engine::NodeRef<engine::Sprite> playChara;
engine::NodeRef<engine::Sprite> playCharaSd;
engine::NodeRef<engine::Sprite> playBackgroundFailed;
engine::NodeRef<engine::Sprite> playBubble;
engine::NodeRef<engine::Label> mainLabel1;
engine::NodeRef<engine::Label> mainLabel2;
engine::NodeRef<engine::Sprite> playFadeCover;
engine::NodeRef<engine::Sprite> playHeroinSd;

namespace {

// Shared by both walkers' start positions, the targets of their moves and the base of a Hop, so
// changing it here moves all of them together.
constexpr float kGroundY = 170;
// Also the test for whether the walk has begun: the tap handler lets the hero jump only once his x
// has dropped below this value.
constexpr float kHeroStartX = 320;
constexpr int kSpotWithHeroin = 15;
constexpr engine::Color3B kSuccessColor{55, 112, 165};
constexpr engine::Color3B kFailedColor{218, 5, 5};

constexpr char kHeroWalkA[] = "event/play/hero_walk_a.png";
constexpr char kHeroWalkB[] = "event/play/hero_walk_b.png";
constexpr char kHeroinWalkA[] = "home/field/field_heroin_walk_a.png";
constexpr char kHeroinWalkB[] = "home/field/field_heroin_walk_b.png";
constexpr char kBeep[] = "se/play_beep.mp3";

std::string text(const std::string& key) { return LocalizedString(key.c_str(), ""); }

std::string withId(const char* prefix, int id) { return prefix + std::to_string(id); }

// A missing picture leaves an empty sprite rather than no node at all.
engine::Sprite* makeSprite(const std::string& file, engine::Vec2 anchor, engine::Vec2 position) {
  engine::Sprite* sprite = engine::Sprite::create();
  sprite->setTexture(file);
  sprite->setAnchorPoint(anchor);
  sprite->setPosition(position);
  return sprite;
}

// Anchored at the top left corner, so a text that wraps at 300 wide grows downwards from y instead
// of pushing its first line up.
engine::Label* makeLine(const std::string& line, float x, float y) {
  engine::Label* label = engine::Label::createWithSystemFont(
      line, ValueManager::getSystemFont(), 14, engine::Size(300, 0), engine::TextHAlignment::LEFT);
  label->setColor(engine::Color3B::BLACK);
  label->setAnchorPoint(engine::Vec2(0, 1));
  label->setPosition(x, y);
  return label;
}

void setLine(engine::Label* label, const engine::Color3B& color, const std::string& line) {
  label->setColor(color);
  label->setString(line);
}

// A jump that drives only the height above the ground, so the walk running at
// the same time keeps moving the hero sideways and every jump lands.
class Hop : public engine::FiniteTimeAction {
 public:
  // The constructor is private, so a Hop is made through here and is already autoreleased: hand it
  // to runAction at once rather than storing the bare pointer.
  static Hop* create(float duration, float height) {
    auto* hop = new Hop(duration, height);
    hop->autorelease();
    return hop;
  }
  // t runs from 0 to 1 over the duration. The arc 4ht(1 - t) peaks at t = 0.5: with a height of 80
  // the hero is 60 above the ground at t = 0.25, 80 at 0.5 and 60 again at 0.75. From t = 1 on it
  // is exactly 0, with no rounding left over.
  void update(float t) override {
    if (!target_) return;
    const float arc = t >= 1.f ? 0.f : height_ * 4.f * t * (1.f - t);
    // Height is counted from the ground, not added to the current y, so overlapping jumps from
    // quick taps cannot pile up.
    target_->setPositionY(kGroundY + arc);
  }

 private:
  Hop(float duration, float height) : FiniteTimeAction(duration), height_(height) {}
  float height_;
};

// A null heroPicture keeps the current picture. The first step passes null because init already
// gave the hero walk picture A; the next two switch to B and back to A.
void walkStep(int dot, const char* heroPicture) {
  AudioManager::playSE(kBeep);
  mainLabel1->setString(text(withId("PLAY_TEXT_DOT_", dot)));
  if (heroPicture) playCharaSd->setTexture(heroPicture);
}

// Steps of the date, each keyed by its moment and the outcome it belongs to.
enum class When { kAlways, kHeroin, kEscaped, kEngaged };

// run is a plain function pointer, which only a lambda without captures converts to. Whatever a
// row needs from the scene must come through id or the file-level references.
struct Step {
  float at;
  When when;
  void (*run)(int id);
};

// Rows need not be in time order, since at is counted from the scene's start for each one: the
// kEngaged row at 5.5 s stands after the kEscaped row at 7.5 s.
constexpr Step kTimeline[] = {
    {2.5f, When::kAlways,
     [](int) {
       walkStep(1, nullptr);
       // The move ends at 5.0 s, half a second before the first outcome row at 5.5 s.
       playCharaSd->runAction(engine::MoveTo::create(2.5f, engine::Vec2(-100, kGroundY)));
     }},
    {2.5f, When::kHeroin,
     [](int) {
       // From 350 to -70 is 420 points, the same as the hero's 320 to -100, in the same 2.5 s. The
       // two therefore keep their 30 points of distance all the way.
       playHeroinSd->runAction(engine::MoveTo::create(2.5f, engine::Vec2(-70, kGroundY)));
     }},
    {3.5f, When::kAlways, [](int) { walkStep(2, kHeroWalkB); }},
    {3.5f, When::kHeroin, [](int) { playHeroinSd->setTexture(kHeroinWalkB); }},
    {4.5f, When::kAlways, [](int) { walkStep(3, kHeroWalkA); }},
    {4.5f, When::kHeroin, [](int) { playHeroinSd->setTexture(kHeroinWalkA); }},
    {5.5f, When::kEscaped,
     [](int) {
       AudioManager::playSE("se/jingle.mp3");
       playChara->setVisible(true);
     }},
    {6.5f, When::kEscaped,
     [](int id) {
       AudioManager::playSE("se/play_success.mp3");
       // The spot id picks the text, so id 3 reads PLAY_SUCCESS_TEXT_3. The failure texts further
       // down are the same for all spots.
       setLine(mainLabel1.get(), kSuccessColor, text(withId("PLAY_SUCCESS_TEXT_", id)));
     }},
    {7.5f, When::kEscaped,
     [](int id) {
       AudioManager::playSE("se/play_success.mp3");
       setLine(mainLabel2.get(), kSuccessColor, text(withId("PLAY_SUCCESS_TEXT_LEVELUP_", id)));
     }},
    {5.5f, When::kEngaged,
     [](int) {
       AudioManager::playSE("se/play_failed_1.mp3");
       // The success picture loaded by init is swapped while the sprite is still hidden, so it
       // does not flash up first.
       playChara->setTexture("event/play/play_chara_oko.png");
       playChara->setVisible(true);
       playBubble->setTexture("event/play/play_bubble_large_oko.png");
       playBackgroundFailed->setVisible(true);
     }},
    {6.5f, When::kEngaged,
     [](int) {
       AudioManager::playSE("se/play_failed_2.mp3");
       setLine(mainLabel1.get(), kFailedColor, text("PLAY_FAILED_TEXT_1"));
     }},
    {7.5f, When::kEngaged,
     [](int) {
       AudioManager::playSE("se/play_failed_3.mp3");
       setLine(mainLabel2.get(), kFailedColor, text("PLAY_FAILED_TEXT_2"));
     }},
    {8.6f, When::kAlways, [](int) { playFadeCover->runAction(engine::FadeTo::create(1.6f, 250)); }},
    {10.4f, When::kAlways,
     [](int) {
       // The cover's fade runs from 8.6 to 10.2 s, so the music change and the pop happen behind
       // it.
       AudioManager::stopBGM();
       AudioManager::playBGM("bgm/bgm_default.mp3");
       // Undoes the volume steps, the last of which left the engine at 0.1; without this the
       // default music would stay that quiet after the pop.
       engine::SimpleAudio::getInstance().setBackgroundMusicVolume(1.0f);
       auto& director = engine::Director::getInstance();
       director.purgeCachedData();
       director.popScene();
     }},
};

// The music fades out in nine steps before the cover is fully dark.
constexpr int kVolumeSteps = 9;
// Step k sets 1.0 - 0.1k at 9.1 + 0.1(k - 1) seconds: 0.9 at 9.1 s, down to 0.1 at 9.9 s. The last
// step has to stay ahead of the row at 10.4 s, which sets the volume back to 1.0.
constexpr float kFirstVolumeStep = 9.1f;

// kEscaped and kEngaged are exact opposites, so one outcome's rows run and the other's do not.
// kHeroin depends on the spot alone and combines with either outcome.
bool applies(When when, int id, bool escaped) {
  switch (when) {
    case When::kAlways:
      return true;
    case When::kHeroin:
      return id == kSpotWithHeroin;
    case When::kEscaped:
      return escaped;
    case When::kEngaged:
      return !escaped;
  }
  return false;
}

}  // namespace

engine::Scene* PlayScene::createScene() { return engine::sceneWithLayer(PlayScene::create()); }

PlayScene* PlayScene::create() { return engine::createAutoreleased<PlayScene>(); }

// The names of its nodes empty themselves as the nodes go.
PlayScene::~PlayScene() = default;

bool PlayScene::init() {
  if (!engine::Layer::init()) return false;
  GoogleAnalyticsTracker::sendScreen("PlayScene");

  const int id = engine::Settings::getInstance().getIntegerForKey("play_spot_id_key", 0);
  const engine::Size win = engine::Director::getInstance().getWinSize();
  const engine::Vec2 centre(win.width / 2, win.height / 2);
  const engine::Vec2 middle(0.5f, 0.5f);
  const engine::Vec2 corner(0, 0);

  // Children are added from back to front, so the order of the addChild calls below decides what
  // covers what.
  playBackground = makeSprite("event/play/play_bg.png", middle, centre);
  addChild(playBackground.get());
  playIllust = makeSprite(withId("event/play/play_event_", id) + ".jpg", middle,
                          engine::Vec2(win.width / 2, 350));
  addChild(playIllust.get());
  playChara = makeSprite("event/play/play_chara_success.png", corner, engine::Vec2(0, kGroundY));
  playChara->setVisible(false);
  addChild(playChara.get());
  playCharaSd = makeSprite(kHeroWalkA, corner, engine::Vec2(kHeroStartX, kGroundY));
  addChild(playCharaSd.get());
  // Added after the character and before the bubble, so when a failure shows it, it lies over the
  // first and under the second.
  playBackgroundFailed = makeSprite("event/play/play_bg_oko.png", middle, centre);
  playBackgroundFailed->setVisible(false);
  addChild(playBackgroundFailed.get());
  playBubble = makeSprite("event/play/play_bubble_large.png", corner, engine::Vec2(0, 84));
  addChild(playBubble.get());
  mainLabel1 = makeLine(text(withId("PLAY_TEXT_START_", id)), 10, win.height - 408);
  addChild(mainLabel1.get());
  mainLabel2 = makeLine("", 10, win.height - 448);
  addChild(mainLabel2.get());
  // No picture is loaded: a coloured rectangle serves as the cover. It starts transparent and the
  // row at 8.6 s darkens it.
  playFadeCover = engine::Sprite::create();
  playFadeCover->setTextureRect(engine::Rect(0, 0, 320, 700));
  playFadeCover->setColor(engine::Color3B::BLACK);
  playFadeCover->setAnchorPoint(middle);
  playFadeCover->setPosition(centre);
  playFadeCover->setOpacity(0);
  addChild(playFadeCover.get());

  // Not claiming the touch: a tap only clicks, and makes the walking hero jump.
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [](engine::Touch*, engine::Event*) {
    AudioManager::playSE("se/click.mp3");
    // Until 2.5 s the hero still stands at 320, so a tap only clicks; the jump works from the
    // moment he moves left.
    if (playCharaSd->getPositionX() < kHeroStartX) playCharaSd->runAction(Hop::create(0.3f, 80));
    return false;
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, playBackground.get());

  AudioManager::stopBGM();
  AudioManager::playBGM("bgm/bgm_play.mp3");
  // Kept last because the delays start counting here and the rows use the nodes created above
  // without checking them.
  playEventEffect();
  return true;
}

// A missing result key reads as false, which selects the kEngaged rows.
void PlayScene::playEventEffect() {
  auto& store = engine::Settings::getInstance();
  const int id = store.getIntegerForKey("play_spot_id_key", 0);
  const bool escaped = store.getBoolForKey("play_spot_result_key", false);

  // The same id test lets the kHeroin rows through in applies, so they run only when this sprite
  // has been made. Change both together.
  if (id == kSpotWithHeroin) {
    playHeroinSd = makeSprite(kHeroinWalkA, engine::Vec2(0, 0), engine::Vec2(350, kGroundY));
    addChild(playHeroinSd.get());
  }

  for (const Step& step : kTimeline) {
    if (!applies(step.when, id, escaped)) continue;
    // The callback fires long after this function has returned, so it holds copies of the function
    // pointer and the id.
    void (*run)(int) = step.run;
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(step.at), engine::CallFunc::create([run, id] { run(id); })}));
  }
  // The volume goes to the audio engine whatever the sound switch says, so it
  // is back at 1.0 for the home screen's music either way.
  for (int k = 1; k <= kVolumeSteps; ++k) {
    const float volume = 1.0f - 0.1f * static_cast<float>(k);
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kFirstVolumeStep + 0.1f * static_cast<float>(k - 1)),
         engine::CallFunc::create(
             [volume] { engine::SimpleAudio::getInstance().setBackgroundMusicVolume(volume); })}));
  }
}
