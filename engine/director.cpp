#include "engine/director.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "engine/actions.h"
#include "engine/events.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/settings.h"
#include "engine/sprite.h"

namespace engine {

namespace {

constexpr double kTolerance = 1e-6;

enum class RequestKind { RUN, REPLACE, PUSH, POP };

struct Request {
  RequestKind kind;
  Scene* scene;  // retained (null for POP)
  float fade;
  Scene* issuer;  // POP: the scene on top when the pop was asked for (weak, compared only)
};

// A scene leaving for good: it stops taking part and drops its actions and timers.
// The caller then lets go of the pictures only it used, so the texture cache
// comes back to what the remaining scenes hold.
void retire(Scene* scene) {
  if (scene->isRunning()) scene->onExit();
  scene->cleanup();
  scene->release();
}

}  // namespace

struct Director::Impl {
  // Declared first, destroyed last: textures may still hold renderer data.
  std::unique_ptr<Renderer> renderer;
  TextureCache textures;
  Scheduler scheduler;
  EventDispatcher dispatcher;

  std::vector<Scene*> stack;  // retained; back() is the running scene
  std::vector<Request> pending;

  struct Fade {
    bool active = false;
    double duration = 0.0;
    double elapsed = 0.0;
    Scene* outgoing = nullptr;    // retained until the midpoint
    bool retireOutgoing = false;  // replace: the outgoing scene is destroyed
  } fade;

  std::function<void()> frameObserver;
  std::function<void()> wakeUp;
  mutable std::mutex postedMutex;
  std::vector<std::function<void()>> posted;
  std::vector<std::function<void()>> running;  // swapped with posted each frame

  bool animating = true;
  bool ended = false;
  bool displayStats = false;
  double interval = 1.0 / 60.0;
  double totalTime = 0.0;
  std::uint64_t frames = 0;
  float contentScale = 1.f;
  Size frameSize;
  Size designSize;

  void releaseOutgoing() {
    if (!fade.outgoing) return;
    Scene* scene = fade.outgoing;
    fade.outgoing = nullptr;
    if (fade.retireOutgoing) {
      retire(scene);
      textures.removeUnusedTextures();
    } else {
      scene->release();
    }
  }

  void finishFade() {
    releaseOutgoing();
    fade = Fade();
  }

  void startFade(Scene* outgoing, float seconds, bool retireOutgoing) {
    fade.active = true;
    fade.duration = seconds;
    fade.elapsed = 0.0;
    fade.outgoing = outgoing;
    fade.retireOutgoing = retireOutgoing;
  }

  void advanceFade(double dt) {
    if (!fade.active) return;
    fade.elapsed += dt;
    if (fade.outgoing && fade.elapsed + kTolerance >= fade.duration / 2) releaseOutgoing();
    if (fade.elapsed + kTolerance >= fade.duration) finishFade();
  }

  void apply(Request& r) {
    if (r.kind == RequestKind::POP && (stack.empty() || stack.back() != r.issuer)) {
      // Only the scene that asked may be popped: two pops queued by one
      // scene, or a pop from a scene already covered, do nothing more.
      return;
    }
    // A new change ends a fade still in progress at once.
    if (fade.active) finishFade();
    switch (r.kind) {
      case RequestKind::RUN:
      case RequestKind::REPLACE: {
        Scene* incoming = r.scene;
        r.scene = nullptr;
        if (stack.empty()) {
          stack.push_back(incoming);
          incoming->onEnter();
          break;
        }
        Scene* leaving = stack.back();
        if (leaving == incoming || std::find(stack.begin(), stack.end(), incoming) != stack.end()) {
          incoming->release();  // a covered scene cannot also be the top one
          break;
        }
        stack.back() = incoming;
        if (r.fade > 0.f) {
          incoming->onEnter();
          startFade(leaving, r.fade, true);
        } else {
          retire(leaving);
          textures.removeUnusedTextures();
          incoming->onEnter();
        }
        break;
      }
      case RequestKind::PUSH: {
        Scene* incoming = r.scene;
        r.scene = nullptr;
        if (std::find(stack.begin(), stack.end(), incoming) != stack.end()) {
          incoming->release();  // already held: pushing it twice would corrupt the stack
          break;
        }
        Scene* covered = stack.empty() ? nullptr : stack.back();
        stack.push_back(incoming);
        incoming->onEnter();
        if (r.fade > 0.f && covered) {
          covered->retain();
          startFade(covered, r.fade, false);
        }
        break;
      }
      case RequestKind::POP: {
        Scene* leaving = stack.back();
        stack.pop_back();
        retire(leaving);
        textures.removeUnusedTextures();
        if (stack.empty()) ended = true;
        break;
      }
    }
  }

  void destroyAll() {
    for (Request& r : pending) {
      if (r.scene) r.scene->release();
    }
    pending.clear();
    finishFade();
    while (!stack.empty()) {
      Scene* scene = stack.back();
      stack.pop_back();
      retire(scene);
    }
    std::lock_guard<std::mutex> lock(postedMutex);
    posted.clear();
  }
};

Director& Director::getInstance() {
  // Never destroyed: nodes outliving main may still call in from destructors.
  static Director* instance = new Director();
  return *instance;
}

Director::Director() : impl_(std::make_unique<Impl>()) {}

Director::~Director() = default;

void Director::reset() {
  Director& d = getInstance();
  d.impl_->destroyAll();
  ActionManager::getInstance().clear();
  AutoreleasePool::drain();
  // The old state is destroyed after the new one is in place, so nodes dying
  // with it (held by listeners or timers) talk to the fresh state.
  d.impl_ = std::make_unique<Impl>();
  ActionManager::getInstance().clear();
  AutoreleasePool::drain();
}

// --- scenes -----------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  scene->retain();
  impl_->pending.push_back({RequestKind::RUN, scene, 0.f, nullptr});
}

void Director::replaceScene(Scene* scene, float fadeSeconds) {
  if (!scene) return;
  scene->retain();
  impl_->pending.push_back({RequestKind::REPLACE, scene, std::max(0.f, fadeSeconds), nullptr});
}

void Director::pushScene(Scene* scene, float fadeSeconds) {
  if (!scene) return;
  scene->retain();
  impl_->pending.push_back({RequestKind::PUSH, scene, std::max(0.f, fadeSeconds), nullptr});
}

void Director::popScene() {
  impl_->pending.push_back({RequestKind::POP, nullptr, 0.f, getRunningScene()});
}

Scene* Director::getRunningScene() const {
  return impl_->stack.empty() ? nullptr : impl_->stack.back();
}

bool Director::isInTransition() const { return impl_->fade.active; }

std::size_t Director::sceneStackSize() const { return impl_->stack.size(); }

Scene* Director::sceneToDraw() const {
  if (impl_->fade.active && impl_->fade.outgoing) return impl_->fade.outgoing;
  return getRunningScene();
}

std::uint8_t Director::transitionDarkness() const {
  const Impl::Fade& f = impl_->fade;
  if (!f.active || f.duration <= 0.0) return 0;
  const double half = f.duration / 2;
  double level = f.elapsed < half ? f.elapsed / half : 1.0 - (f.elapsed - half) / half;
  level = std::clamp(level, 0.0, 1.0);
  return static_cast<std::uint8_t>(std::lround(level * 255.0));
}

// --- frame loop ---------------------------------------------------------------

bool Director::mainLoop(double dt) {
  Impl& d = *impl_;
  if (!d.animating) return false;
  ++d.frames;
  d.totalTime += dt;

  // 2. scene changes, in the order asked for
  d.advanceFade(dt);
  if (!d.pending.empty()) {
    d.dispatcher.cancelAllTouches();
    // Applying can queue further requests (onEnter of a new scene); those wait
    // for the next frame.
    std::vector<Request> requests;
    requests.swap(d.pending);
    Settings::Group saveGroup;  // building a screen is one commit
    for (Request& r : requests) d.apply(r);
    for (Request& r : requests) {
      if (r.scene) r.scene->release();
    }
  }

  if (d.frameObserver) d.frameObserver();

  // (1. input was dispatched by the host just before this call.)
  // 3. actions
  ActionManager::getInstance().tick(static_cast<float>(dt));
  // 4, 5. updates, then timers
  d.scheduler.tick(static_cast<float>(dt));

  // 6. work posted from other threads
  {
    std::lock_guard<std::mutex> lock(d.postedMutex);
    std::swap(d.posted, d.running);
  }
  for (std::function<void()>& fn : d.running) {
    Settings::Group saveGroup;
    if (fn) fn();
  }
  d.running.clear();

  // 7. objects created this frame and not kept
  AutoreleasePool::drain();

  // 8. render
  return impl_->renderer && impl_->animating && impl_->renderer->renderFrame();
}

double Director::secondsUntilNextFrame() const {
  const Impl& d = *impl_;
  if (!d.animating) return std::numeric_limits<double>::infinity();
  if (!d.pending.empty() || d.fade.active) return 0.0;
  {
    std::lock_guard<std::mutex> lock(impl_->postedMutex);
    if (!d.posted.empty()) return 0.0;
  }
  if (ActionManager::getInstance().hasActiveActions()) return 0.0;
  return d.scheduler.secondsUntilDue();
}

void Director::setWakeUp(std::function<void()> fn) { impl_->wakeUp = std::move(fn); }

void Director::stopAnimation() { impl_->animating = false; }
void Director::startAnimation() { impl_->animating = true; }
bool Director::isAnimating() const { return impl_->animating; }
void Director::end() { impl_->ended = true; }
bool Director::isEnded() const { return impl_->ended; }

void Director::setAnimationInterval(double seconds) {
  if (seconds > 0.0) impl_->interval = seconds;
}
double Director::getAnimationInterval() const { return impl_->interval; }
void Director::setDisplayStats(bool show) { impl_->displayStats = show; }
bool Director::isDisplayStats() const { return impl_->displayStats; }
double Director::getTotalTime() const { return impl_->totalTime; }
std::uint64_t Director::getTotalFrames() const { return impl_->frames; }

void Director::setFrameObserver(std::function<void()> fn) { impl_->frameObserver = std::move(fn); }

void Director::postToMainThread(std::function<void()> fn) {
  if (!fn) return;
  {
    std::lock_guard<std::mutex> lock(impl_->postedMutex);
    impl_->posted.push_back(std::move(fn));
  }
  if (impl_->wakeUp) impl_->wakeUp();
}

void Director::purgeCachedData() { impl_->textures.removeUnusedTextures(); }

// --- screen -------------------------------------------------------------------

void Director::setContentScaleFactor(float scale) {
  if (scale > 0.f) impl_->contentScale = scale;
}
float Director::getContentScaleFactor() const { return impl_->contentScale; }
void Director::setFrameSize(Size pixels) { impl_->frameSize = pixels; }
Size Director::getFrameSize() const { return impl_->frameSize; }

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  (void)policy;  // show-all is the only policy
  if (width > 0.f && height > 0.f) impl_->designSize = Size(width, height);
}

Size Director::getDesignResolutionSize() const { return impl_->designSize; }

Size Director::getVisibleSize() const {
  if (impl_->designSize.width > 0.f) return impl_->designSize;
  return Size(impl_->frameSize.width / impl_->contentScale,
              impl_->frameSize.height / impl_->contentScale);
}

Vec2 Director::getVisibleOrigin() const { return Vec2(); }

Vec2 Director::frameToDesign(Vec2 framePixel) const {
  const Size frame = impl_->frameSize;
  const Size design = getVisibleSize();
  if (frame.width <= 0.f || frame.height <= 0.f || design.width <= 0.f || design.height <= 0.f) {
    return framePixel;
  }
  // Show-all: the whole design fits, centred, with bars on the other axis.
  const float scale = std::min(frame.width / design.width, frame.height / design.height);
  const float offsetX = (frame.width - design.width * scale) / 2;
  const float offsetY = (frame.height - design.height * scale) / 2;
  return Vec2((framePixel.x - offsetX) / scale, design.height - (framePixel.y - offsetY) / scale);
}

Scheduler& Director::getScheduler() { return impl_->scheduler; }
EventDispatcher& Director::getEventDispatcher() { return impl_->dispatcher; }
TextureCache& Director::getTextureCache() { return impl_->textures; }

void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
  impl_->renderer = std::move(renderer);
}
Renderer* Director::getRenderer() const { return impl_->renderer.get(); }

bool Director::saveScreenshot(const std::string& path) {
  if (!impl_->renderer) {
    log("engine", "saveScreenshot: no renderer attached");
    return false;
  }
  impl_->renderer->renderFrame();
  return impl_->renderer->savePng(path);
}

}  // namespace engine
