// The director: runs one scene at a time over a stack of covered scenes, with
// optional fades through black, and drives the frame loop.
//
// One frame, in this order:
//   1. input: the host or driver dispatches its queued events just before
//      calling mainLoop, so they reach the scene that ran the frame before
//   2. (mainLoop from here) apply pending scene changes (run / replace / push / pop)
//      then the frame observer, if any
//   3. actions of active nodes
//   4. per-frame updates of active nodes
//   5. timers of active nodes, in the order they were first armed
//   6. work posted from other threads (postToMainThread), in posting order
//   7. autorelease pool drained
//   8. render (when a renderer is attached and the frame loop is started)
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/types.h"

namespace engine {

class Scene;
class Scheduler;
class EventDispatcher;
class TextureCache;
class Renderer;

enum class ResolutionPolicy { SHOW_ALL };

class Director {
 public:
  static Director& getInstance();
  // Destroys every scene, the caches and the scheduler state (tests, exit).
  static void reset();

  // --- scenes -----------------------------------------------------------------
  // Scene changes take effect at the start of the next frame. A fade of d
  // seconds darkens the outgoing scene to black over d/2, then lightens the
  // incoming one over d/2; input is ignored until it ends. During a fade the
  // incoming scene is the running scene and ticks; the outgoing one is frozen.
  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene, float fadeSeconds = 0.f);
  void pushScene(Scene* scene, float fadeSeconds = 0.f);
  void popScene();  // destroys the top scene; the one below ticks again
  Scene* getRunningScene() const;
  bool isInTransition() const;
  std::size_t sceneStackSize() const;
  // What the renderer draws: the outgoing scene during the first half of a
  // fade, else the running scene (nullptr before the first scene).
  Scene* sceneToDraw() const;
  // Black drawn over sceneToDraw(): 0 none, 255 black.
  std::uint8_t transitionDarkness() const;

  // --- frame loop ---------------------------------------------------------------
  // True when the frame drew and showed something: a host on a phone answers
  // the platform's frame callback with it (false: nothing to draw, keep the
  // last frame).
  bool mainLoop(double dt);
  // How long the host may sleep before the next frame has work: 0 while
  // actions run, updates are scheduled, a scene change or fade is under way or
  // work was posted; else until the next timer is due; infinity when only
  // input can change anything. Input and posted work end such a sleep. The
  // frame observer runs in the frames there are and asks for none.
  double secondsUntilNextFrame() const;
  // Called from postToMainThread (any thread), so a sleeping host wakes.
  void setWakeUp(std::function<void()> fn);
  void stopAnimation();  // mainLoop does nothing while stopped
  void startAnimation();
  bool isAnimating() const;
  void end();  // ask the host loop to exit
  bool isEnded() const;
  void setAnimationInterval(double seconds);
  double getAnimationInterval() const;
  void setDisplayStats(bool show);
  bool isDisplayStats() const;
  // Total seconds the frame loop has advanced (virtual time in tests).
  double getTotalTime() const;
  std::uint64_t getTotalFrames() const;

  // Called every frame right after step 2, for overlays that follow the
  // running scene. One observer; an empty function removes it.
  void setFrameObserver(std::function<void()> fn);

  // Runs fn on the main thread in step 6 of a later frame. Thread-safe.
  void postToMainThread(std::function<void()> fn);

  // Drops cached textures that nothing uses any more.
  void purgeCachedData();

  // --- screen -------------------------------------------------------------------
  void setContentScaleFactor(float scale);
  float getContentScaleFactor() const;
  void setFrameSize(Size pixels);  // the device's frame (window) in pixels
  Size getFrameSize() const;
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  Size getDesignResolutionSize() const;  // (0, 0) until set
  // Visible design area; the design size once set, else frame / scale.
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  Size getWinSize() const { return getVisibleSize(); }
  // Frame pixel -> design point (y up), through the show-all letterbox.
  Vec2 frameToDesign(Vec2 framePixel) const;

  Scheduler& getScheduler();
  EventDispatcher& getEventDispatcher();
  TextureCache& getTextureCache();

  void setRenderer(std::unique_ptr<Renderer> renderer);
  Renderer* getRenderer() const;
  // Renders the current state into the attached renderer and writes a PNG.
  bool saveScreenshot(const std::string& path);

  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

 private:
  Director();
  ~Director();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend class Renderer;
};

}  // namespace engine
