/*
 * Runs the engine by hand: frames, touches, keys and lifecycle hooks are plain calls, and a
 * virtual clock replaces the system's as the source of WallClock. A stepped frame first adds its
 * interval to that clock and then runs the director's loop, so code inside the frame sees the time
 * at its end. Construction prepares the director, the clock and, if asked, a renderer; destruction
 * resets the director and gives the system clock back. The queries walk the running scene as the
 * last step or input left it.
 */
#include "engine/headless.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/actions.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sprite.h"

namespace engine {

namespace {
constexpr int kTouchId = 0;
}  // namespace

// The virtual wall clock counts whole nanoseconds plus frames at one interval,
// so N frames of 1/60 s are exactly N/60 s however many ran.
struct HeadlessDriver::Impl {
  HeadlessOptions options;
  std::int64_t baseNanos = 0;
  std::int64_t frames = 0;
  double frameInterval = 0.0;

  // Multiplies the frame count instead of summing rounded frames: 60 frames at 1/60 s give
  // 1,000,000,000 ns, while adding 16,666,667 sixty times would give 1,000,000,020.
  std::int64_t nanos() const {
    return baseNanos + std::llround(static_cast<double>(frames) * frameInterval * 1e9);
  }
  void countFrame(double interval) {
    // Frames already counted belong to the old interval, so their time is folded into the base
    // before the new one applies. On the first frame there is nothing to fold.
    if (interval != frameInterval) {
      baseNanos = nanos();
      frames = 0;
      frameInterval = interval;
    }
    ++frames;
  }
  std::int64_t wholeSeconds() const {
    std::int64_t const n = nanos();
    // Integer division truncates towards zero, so negative times need a correction to round down:
    // -1.5 s gives -1 - 1 = -2, while exactly -2 s has no remainder and stays -2.
    return n / kNanos - (n % kNanos < 0 ? 1 : 0);
  }
  static constexpr std::int64_t kNanos = 1'000'000'000;
  // The clock stays within ±kLatestTime s, so no move or frame count can
  // overflow the nanoseconds.
  static constexpr std::int64_t kLimit =
      static_cast<std::int64_t>(HeadlessDriver::kLatestTime) * kNanos;
  static std::int64_t nanosOf(double seconds) {
    if (std::isnan(seconds)) return 0;
    // Clamped before the conversion, as llround has no defined result outside the integer's range.
    // Twice the limit is 8e18 ns, which still fits 64 bits and is enough to cross from one end of
    // the clock to the other.
    return std::llround(
        std::clamp(seconds, -2 * HeadlessDriver::kLatestTime, 2 * HeadlessDriver::kLatestTime) *
        1e9);
  }
  void move(std::int64_t by) {
    baseNanos = nanos();
    frames = 0;
    // Compares with the room left instead of adding first: 4e18 + 8e18 would overflow, while the
    // differences from a base within the limits reach 8e18 at most.
    if (by >= kLimit - baseNanos) {
      baseNanos = kLimit;
    } else if (by <= -kLimit - baseNanos) {
      baseNanos = -kLimit;
    } else {
      baseNanos += by;
    }
  }
  // Made on the first screenshot when frames are not rendered.
  std::unique_ptr<Renderer> shotRenderer;
};

HeadlessDriver::HeadlessDriver(const HeadlessOptions& options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  // The base starts at zero, so this move sets the clock, with the same treatment of NaN and
  // limits as a later one.
  impl_->move(Impl::nanosOf(options.startTime));
  Director& director = Director::getInstance();
  director.setFrameSize(
      Size(static_cast<float>(options.frameWidth), static_cast<float>(options.frameHeight)));
  // A design size chosen earlier is kept. The fallback of 320 x 568 at scale 2 matches the default
  // frame of 640 x 1136 pixels.
  if (director.getDesignResolutionSize().width <= 0.f) {
    director.setContentScaleFactor(2.f);
    director.setDesignResolutionSize(320.f, 568.f, ResolutionPolicy::SHOW_ALL);
  }
  if (!options.assetRoot.empty()) FileUtils::getInstance().setAssetRoot(options.assetRoot);
  if (options.render) {
    director.setRenderer(Renderer::createOffscreen(options.frameWidth, options.frameHeight));
  }
  Impl* impl = impl_.get();
  // Whole seconds, so the clock's floor sees the exact count.
  WallClock::setSource([impl] { return static_cast<double>(impl->wholeSeconds()); });
}

HeadlessDriver::~HeadlessDriver() {
  Director::reset();
  ActionManager::getInstance().clear();
  AutoreleasePool::drain();
  // The clock source holds a raw pointer to Impl, so it has to go before impl_ is destroyed, which
  // happens after this body.
  WallClock::useSystemClock();
  Random::setSource(nullptr);
}

void HeadlessDriver::launch(Application& app) {
  Settings::Group saveGroup;  // each lifecycle hook is one commit
  app.applicationDidFinishLaunching();
}

void HeadlessDriver::stepFrames(int frames) {
  Director& director = Director::getInstance();
  // Read once for the whole run: an interval changed inside a frame takes effect at the next call.
  const double dt = director.getAnimationInterval();
  for (int i = 0; i < frames; ++i) {
    impl_->countFrame(dt);
    director.mainLoop(dt);
  }
}

void HeadlessDriver::advance(double seconds) {
  const double interval = Director::getInstance().getAnimationInterval();
  if (seconds <= 0.0) return;
  // Rounds to the nearest frame: at 1/60 s, 0.02 s runs one frame and 0.005 s runs none.
  stepFrames(static_cast<int>(std::lround(seconds / interval)));
}

void HeadlessDriver::moveWallClock(double seconds) { impl_->move(Impl::nanosOf(seconds)); }

double HeadlessDriver::now() const { return static_cast<double>(impl_->nanos()) / 1e9; }

void HeadlessDriver::touchBegan(float x, float y) {
  Director::getInstance().getEventDispatcher().dispatchTouchBegan(kTouchId, Vec2(x, y));
}

void HeadlessDriver::touchMoved(float x, float y) {
  Director::getInstance().getEventDispatcher().dispatchTouchMoved(kTouchId, Vec2(x, y));
}

void HeadlessDriver::touchEnded(float x, float y) {
  Director::getInstance().getEventDispatcher().dispatchTouchEnded(kTouchId, Vec2(x, y));
}

void HeadlessDriver::tap(float x, float y) {
  touchBegan(x, y);
  touchEnded(x, y);
}

void HeadlessDriver::drag(float x1, float y1, float x2, float y2, double seconds) {
  const double interval = Director::getInstance().getAnimationInterval();
  // At least one frame, so a drag of zero seconds still sends a move.
  const int frames = std::max(1, static_cast<int>(std::lround(seconds / interval)));
  touchBegan(x1, y1);
  for (int i = 1; i <= frames; ++i) {
    // Counting from 1 makes t end at 1. Over 6 frames from x 0 to 60 the moves go to 10, 20 and so
    // on up to 60, each sent before its frame runs.
    const float t = static_cast<float>(i) / static_cast<float>(frames);
    touchMoved(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    stepFrames(1);
  }
  touchEnded(x2, y2);
}

void HeadlessDriver::pressBack() {
  EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
  dispatcher.dispatchKeyPressed(KeyCode::BACK);
  dispatcher.dispatchKeyReleased(KeyCode::BACK);
}

void HeadlessDriver::enterBackground() {
  Settings::Group saveGroup;
  if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void HeadlessDriver::enterForeground() {
  Settings::Group saveGroup;
  if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}

std::vector<LabelInfo> HeadlessDriver::visibleLabels() const {
  std::vector<LabelInfo> out;
  Scene* scene = Director::getInstance().getRunningScene();
  if (!scene) return out;
  std::vector<Node*> nodes;
  collectInDrawOrder(scene, nodes);
  for (Node* node : nodes) {
    auto* label = dynamic_cast<Label*>(node);
    if (!label || !label->isVisibleInTree() || label->getOpacity() == 0 ||
        label->getString().empty()) {
      continue;
    }
    const Size size = label->getContentSize();
    const Vec2 anchor = label->getAnchorPoint();
    LabelInfo info;
    info.text = label->getString();
    // The anchor is a fraction of the size: (0.5, 0.5) on a 100 x 20 label is the local point (50,
    // 10), which is then taken to world space.
    info.position = label->convertToWorldSpace(Vec2(anchor.x * size.width, anchor.y * size.height));
    info.box =
        label->getNodeToWorldTransform().applyToRect(Rect(0.f, 0.f, size.width, size.height));
    out.push_back(std::move(info));
  }
  return out;
}

bool HeadlessDriver::hasText(const std::string& text) const {
  for (const LabelInfo& info : visibleLabels()) {
    // The whole text has to match: "Play" does not find a label reading "Play again".
    if (info.text == text) return true;
  }
  return false;
}

Node* HeadlessDriver::findNode(const std::string& name) const {
  Scene* scene = Director::getInstance().getRunningScene();
  if (!scene) return nullptr;
  if (scene->getName() == name) return scene;
  Node* found = nullptr;
  scene->enumerateChildren("//" + name, [&found](Node* node) {
    found = node;
    return true;
  });
  return found;
}

bool HeadlessDriver::screenshot(const std::string& path) {
  Director& director = Director::getInstance();
  if (director.getRenderer()) return director.saveScreenshot(path);
  if (!impl_->shotRenderer) {
    impl_->shotRenderer =
        Renderer::createOffscreen(impl_->options.frameWidth, impl_->options.frameHeight);
  }
  // Without a director renderer the frames drew nothing, so the current scene is drawn now, just
  // before saving.
  impl_->shotRenderer->renderFrame();
  return impl_->shotRenderer->savePng(path);
}

}  // namespace engine
