#include "app/save_notice.h"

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

struct State {
  engine::RefPtr<engine::Node> strip;  // kept across scenes
  engine::Label* label = nullptr;      // child of strip
  Problem shown = Problem::NONE;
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

Place placeFor(engine::Scene* scene) {
  const engine::Size win = engine::Director::getInstance().getVisibleSize();
  engine::Node* layer = scene->getChildren().empty() ? nullptr : scene->getChildren().front();
  // The history and achievement screens scroll as a whole: the strip goes into
  // the list, in a gap of its top part, and scrolls with it.
  engine::Node* list = layer ? listContainer(layer) : nullptr;
  if (list && dynamic_cast<HistoryScene*>(layer)) {
    // Beside the sound button, under the totals.
    return {list, 136, list->getContentSize().height - 143, win.width - 142, 40};
  }
  if (list && dynamic_cast<AchievementScene*>(layer)) {
    // Under the title plate, left of the count.
    return {list, 6, list->getContentSize().height - 30, win.width - 54, 30};
  }
  // Under the home screen's money header, over the room's window.
  if (dynamic_cast<HomeScene*>(layer)) return {scene, 0, win.height - 64, win.width, 30};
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
  s.strip->removeFromParent();
  if (!scene) return;
  const Place p = placeFor(scene);
  auto* strip = static_cast<engine::Sprite*>(s.strip.get());
  strip->setTextureRect(engine::Rect(0, 0, p.width, p.height));
  strip->setContentSize(engine::Size(p.width, p.height));
  strip->setPosition(engine::Vec2(p.left, p.top));
  s.label->setDimensions(p.width - 8, 0);
  s.label->setPosition(engine::Vec2(p.width / 2, p.height / 2));
  p.parent->addChild(strip);
}

// Cheap when nothing changed: an atomic load, a compare and a walk up a few parents.
void follow() {
  State& s = *gState;
  const Problem problem = engine::Settings::getInstance().saveProblem();
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  if (problem == s.shown && (problem == Problem::NONE || sceneOf(s.strip.get()) == scene)) return;
  if (problem == Problem::NONE) {
    s.strip->removeFromParent();
    s.shown = Problem::NONE;
    return;
  }
  if (!s.strip) s.strip = makeStrip();
  if (problem != s.shown) s.label->setString(LocalizedString(keyOf(problem), ""));
  s.shown = problem;
  if (sceneOf(s.strip.get()) != scene) place(scene);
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
