// Drives the engine without a display, on a virtual clock: tests and the
// scripted `zarnet --headless` runner use it. Frames and the wall clock advance
// together; touches are given in design coordinates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/types.h"

namespace engine {

class Node;
class Application;

struct HeadlessOptions {
  std::string assetRoot;  // absolute; "" keeps FileUtils' root
  int frameWidth = 640;   // pixels
  int frameHeight = 1136;
  bool render = true;        // offscreen renderer for screenshots
  double startTime = 1.7e9;  // wall clock at start, Unix seconds
};

struct LabelInfo {
  std::string text;
  Vec2 position;  // world position of the label's anchor point
  Rect box;       // world bounding box
};

class HeadlessDriver {
 public:
  // The virtual clock stops at ±this many Unix seconds (year 2096).
  static constexpr double kLatestTime = 4e9;

  explicit HeadlessDriver(const HeadlessOptions& options = {});
  ~HeadlessDriver();  // resets the director, actions, caches and clock

  // Calls the application's launch hook (and runs no frame).
  void launch(Application& app);

  void stepFrames(int frames);
  void advance(double seconds);        // whole frames at the animation interval
  void moveWallClock(double seconds);  // time away: no frames run
  double now() const;                  // virtual wall clock

  void touchBegan(float x, float y);
  void touchMoved(float x, float y);
  void touchEnded(float x, float y);
  void tap(float x, float y);  // began + ended, no frame between
  // began at (x1,y1), moves spread over `seconds` of frames, ended at (x2,y2)
  void drag(float x1, float y1, float x2, float y2, double seconds);
  void pressBack();
  void enterBackground();  // the application's background hook
  void enterForeground();  // the application's foreground hook

  std::vector<LabelInfo> visibleLabels() const;  // in draw order
  bool hasText(const std::string& text) const;
  Node* findNode(const std::string& name) const;  // first match in the running scene
  bool screenshot(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
