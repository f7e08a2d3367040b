#include "app/save_notice.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "scenes/achievement/achievement_scene.h"
#include "scenes/history/history_scene.h"
#include "scenes/home/home_scene.h"
#include "text/localized_string.h"

namespace save_notice {

namespace {

using Problem = engine::Settings::SaveProblem;

// Above the screens, below the platform alert box.
constexpr float kNoticeZ = 90000.f;
constexpr float kFontSize = 10.f;
constexpr float kHeaderHeight = 62.f;     // the home screen's money header
constexpr float kHeaderCoinRight = 46.f;  // the coin drawn at its left
constexpr float kMinHeaderRoom = 150.f;   // three lines hold the longest text
constexpr int kReplaceFrames = 30;        // the money column grows as money does
// Frames come as often as there is something to draw: the retry counts time.
constexpr double kRetrySeconds = 1.0;

struct State {
  engine::RefPtr<engine::Node> strip;  // kept across scenes
  engine::Label* label = nullptr;      // child of strip
  Problem shown = Problem::NONE;
  int framesPlaced = 0;
  double lastRetry = 0.0;  // director time
};
State* gState = nullptr;

const char* keyOf(Problem p) {
  switch (p) {
    case Problem::READ_ONLY:
      return "SAVE_FAILED_READ_ONLY";
    case Problem::DISK_FULL:
      return "SAVE_FAILED_DISK_FULL";
    case Problem::LOCKED:
      return "SAVE_FAILED_LOCKED";
    case Problem::DISK_ERROR:
    case Problem::NONE:
      break;
  }
  return "SAVE_FAILED_DISK_ERROR";
}

// Where the strip covers nothing the player needs: a rectangle (left, top,
// size) in the space of parent.
struct Place {
  engine::Node* parent;
  float left, top, width, height;
};

engine::Node* listContainer(engine::Node* layer) {
  for (engine::Node* child : layer->getChildren()) {
    if (auto* list = dynamic_cast<engine::ScrollView*>(child)) return list->getContainer();
  }
  return nullptr;
}

// Left edge of the labels in the home screen's header: money, income, level.
float headerRoom(engine::Node* layer, const engine::Size& win) {
  float right = win.width;
  for (engine::Node* child : layer->getChildren()) {
    auto* label = dynamic_cast<engine::Label*>(child);
    if (!label || !label->isVisible()) continue;
    const engine::Rect box = label->getBoundingBox();
    if (box.origin.y + box.size.height > win.height - kHeaderHeight) {
      right = std::min(right, box.origin.x);
    }
  }
  return right - 6;
}

Place placeFor(engine::Scene* scene) {
  const engine::Size win = engine::Director::getInstance().getVisibleSize();
  engine::Node* layer = scene->getChildren().empty() ? nullptr : scene->getChildren().front();
  // The history and achievement screens scroll as a whole: the strip goes into
  // the list, in a gap of its top part, and scrolls with it.
  engine::Node* list = layer ? listContainer(layer) : nullptr;
  if (list && dynamic_cast<HistoryScene*>(layer)) {
    // Beside the sound button, under the totals; as tall as the button, which
    // three lines of the longer notices need.
    return {list, 136, list->getContentSize().height - 143, win.width - 142, 44};
  }
  if (list && dynamic_cast<AchievementScene*>(layer)) {
    // Under the title plate, left of the count.
    return {list, 6, list->getContentSize().height - 30, win.width - 54, 30};
  }
  if (dynamic_cast<HomeScene*>(layer)) {
    // In the header, between the coin and the money column, while that leaves
    // room for the text (the tutorial's bubble hangs under the header)...
    const float width = headerRoom(layer, win) - kHeaderCoinRight;
    if (width >= kMinHeaderRoom) return {scene, kHeaderCoinRight, win.height - 6, width, 50};
    // ...else under it, over the room's window.
    return {scene, 0, win.height - 64, win.width, 30};
  }
  // The title, story and date screens keep their top edge for the background.
  return {scene, 0, win.height, win.width, 30};
}

engine::Node* makeStrip() {
  engine::Sprite* strip = engine::Sprite::create();
  strip->setColor(engine::Color3B{120, 20, 20});
  strip->setOpacity(220);
  strip->setAnchorPoint(engine::Vec2(0, 1));
  strip->setGlobalZOrder(kNoticeZ);
  strip->setName("save_notice");
  engine::Label* label = engine::Label::createWithSystemFont(
      "", ValueManager::getSystemFont(), kFontSize, engine::Size(), engine::TextHAlignment::CENTER);
  label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  label->setTextColor(engine::Color4B{255, 255, 255, 255});
  label->setGlobalZOrder(kNoticeZ);
  strip->addChild(label);
  gState->label = label;
  return strip;
}

// The scene the strip is in now, through the list it may sit in.
engine::Node* sceneOf(engine::Node* node) {
  engine::Node* parent = node->getParent();
  if (!parent) return nullptr;
  while (parent->getParent()) parent = parent->getParent();
  return parent;
}

void place(engine::Scene* scene) {
  State& s = *gState;
  s.framesPlaced = 0;
  if (!scene) {
    s.strip->removeFromParent();
    return;
  }
  const Place p = placeFor(scene);
  auto* strip = static_cast<engine::Sprite*>(s.strip.get());
  const engine::Size size(p.width, p.height);
  if (strip->getParent() == p.parent && strip->getContentSize() == size &&
      strip->getPosition() == engine::Vec2(p.left, p.top)) {
    return;
  }
  s.strip->removeFromParent();
  strip->setTextureRect(engine::Rect(0, 0, p.width, p.height));
  strip->setContentSize(size);
  strip->setPosition(engine::Vec2(p.left, p.top));
  s.label->setDimensions(p.width - 8, 0);
  s.label->setPosition(engine::Vec2(p.width / 2, p.height / 2));
  p.parent->addChild(strip);
}

// Cheap when nothing changed: an atomic load, a compare, a walk up a few
// parents and a count.
void follow() {
  State& s = *gState;
  engine::Settings& store = engine::Settings::getInstance();
  Problem problem = store.saveProblem();
  // A chapter or a date may write nothing for minutes: retry what is unsaved,
  // so it reaches the file soon after the file takes writes again.
  const double now = engine::Director::getInstance().getTotalTime();
  if (problem != Problem::NONE && now - s.lastRetry >= kRetrySeconds) {
    s.lastRetry = now;
    if (store.hasUnsavedWrites()) {
      store.flush();
      problem = store.saveProblem();
    }
  }
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  if (problem == s.shown && (problem == Problem::NONE || (sceneOf(s.strip.get()) == scene &&
                                                          ++s.framesPlaced < kReplaceFrames))) {
    return;
  }
  if (problem == Problem::NONE) {
    s.strip->removeFromParent();
    s.shown = Problem::NONE;
    return;
  }
  if (!s.strip) s.strip = makeStrip();
  if (problem != s.shown) s.label->setString(LocalizedString(keyOf(problem), ""));
  s.shown = problem;
  place(scene);
}

}  // namespace

void install() {
  if (!gState) gState = new State();
  engine::Director::getInstance().setFrameObserver(follow);
}

void uninstall() {
  engine::Director::getInstance().setFrameObserver(nullptr);
  if (!gState) return;
  if (gState->strip) gState->strip->removeFromParent();
  delete gState;
  gState = nullptr;
}

}  // namespace save_notice
