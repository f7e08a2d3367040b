#include "app/save_notice.h"

#include "engine/director.h"
#include "engine/label.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "text/localized_string.h"

namespace save_notice {

namespace {

using Problem = engine::Settings::SaveProblem;

// Above the screens, below the platform alert box.
constexpr float kNoticeZ = 90000.f;
constexpr float kStripHeight = 26.f;
constexpr float kStripTop = 504.f;  // just under the home screen's money header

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

engine::Node* makeStrip() {
  const engine::Size size = engine::Director::getInstance().getVisibleSize();
  engine::Sprite* strip = engine::Sprite::create();
  strip->setTextureRect(engine::Rect(0, 0, size.width, kStripHeight));
  strip->setContentSize(engine::Size(size.width, kStripHeight));
  strip->setColor(engine::Color3B{120, 20, 20});
  strip->setOpacity(220);
  strip->setAnchorPoint(engine::Vec2(0.5f, 1.f));
  strip->setPosition(engine::Vec2(size.width / 2, kStripTop));
  strip->setGlobalZOrder(kNoticeZ);
  strip->setName("save_notice");
  engine::Label* label = engine::Label::createWithSystemFont("", ValueManager::getSystemFont(), 10,
                                                             engine::Size(size.width - 16, 0),
                                                             engine::TextHAlignment::CENTER);
  label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  label->setPosition(engine::Vec2(size.width / 2, kStripHeight / 2));
  label->setTextColor(engine::Color4B{255, 255, 255, 255});
  label->setGlobalZOrder(kNoticeZ);
  strip->addChild(label);
  gState->label = label;
  return strip;
}

// Cheap when nothing changed: one atomic load and two compares per frame.
void follow() {
  State& s = *gState;
  const Problem problem = engine::Settings::getInstance().saveProblem();
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  if (problem == s.shown && (problem == Problem::NONE || s.strip->getParent() == scene)) return;
  if (problem == Problem::NONE) {
    s.strip->removeFromParent();
    s.shown = Problem::NONE;
    return;
  }
  if (!s.strip) s.strip = makeStrip();
  if (problem != s.shown) s.label->setString(LocalizedString(keyOf(problem), ""));
  s.shown = problem;
  if (s.strip->getParent() != scene) {
    s.strip->removeFromParent();
    if (scene) scene->addChild(s.strip.get());
  }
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
