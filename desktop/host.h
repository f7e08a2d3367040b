// Start-up and shut-down steps shared by window mode and the headless runner.
#pragma once

#include <memory>

#include "desktop/jvm.h"
#include "desktop/options.h"
#include "desktop/save_lock.h"
#include "engine/application.h"

namespace desktop {

inline constexpr int kFrameWidth = 640;  // pixels of the canvas at content scale 2
inline constexpr int kFrameHeight = 1136;

class Host {
 public:
  explicit Host(const Options& options) : options_(options) {}
  ~Host() { shutdown(); }

  // Store, asset root, platform config and the remote flag endpoint. False,
  // with nothing set up, when another copy of the game holds the save.
  bool configure(bool windowed);
  // Frame size, content scale and design resolution (after any renderer exists).
  static void configureDirector();
  // JVM (unless --no-jvm) and the game's library entry; falls back to the demo
  // application when the game provides none. Returns the application to launch.
  engine::Application* createApplication();
  void shutdown();

 private:
  Options options_;
  SaveLock saveLock_;
  Jvm jvm_;
  std::unique_ptr<engine::Application> demo_;
  bool configured_ = false;
};

// The save the options name: --save, else the default one.
std::string savePathOf(const Options& options);

// How long a start waits for the save held by another copy (a save tool
// writing, a copy still closing) before it gives up.
inline constexpr double kSaveLockPatience = 2.0;

// The engine's demo: shown while the game has no application object.
std::unique_ptr<engine::Application> createDemoApplication();

}  // namespace desktop
