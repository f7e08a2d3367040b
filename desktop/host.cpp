#include "desktop/host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/app_entry.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/jni_bridge.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace desktop {

std::string savePathOf(const Options& options) {
  return options.savePath.empty() ? engine::defaultSavePath() : options.savePath;
}

bool Host::configure(bool windowed) {
  const std::string save = savePathOf(options_);
  // The pack first: the message that another copy holds the save draws with its font.
  std::error_code ec;
  const std::filesystem::path assets = std::filesystem::absolute(options_.assetDir, ec);
  engine::FileUtils::getInstance().setAssetRoot(ec ? options_.assetDir : assets.string());
  // Two copies on one save would each write their own figures over the other's.
  if (saveLock_.acquire(save, kSaveLockPatience) == SaveLock::State::IN_USE) return false;
  configured_ = true;
  if (!engine::Settings::getInstance().open(save)) {
    std::fprintf(stderr, "zarnet: cannot open the save at %s; playing without saving\n",
                 save.c_str());
  }
  saveLock_.follow(save);
  engine::PlatformConfig config;
  config.platform = options_.platform;
  config.language = options_.language;
  config.windowed = windowed;
  engine::setPlatformConfig(config);
  if (options_.flagUrl) setenv("ZARNET_FLAG_URL", options_.flagUrl->c_str(), 1);
  if (options_.reviewUrl) setenv("ZARNET_REVIEW_URL", options_.reviewUrl->c_str(), 1);
  if (options_.seed) engine::Random::seed(*options_.seed);
  return true;
}

void Host::configureDirector() {
  auto& director = engine::Director::getInstance();
  director.setFrameSize(engine::Size(kFrameWidth, kFrameHeight));
  // 640 by 1136 pixels over 320 by 568 design points is exactly 2, so these three settings must
  // change together.
  director.setContentScaleFactor(2.f);
  director.setDesignResolutionSize(320.f, 568.f, engine::ResolutionPolicy::SHOW_ALL);
}

engine::Application* Host::createApplication() {
  // Loaded by Java (zarnet.jar), the activity has called the start hook with
  // its VM already; otherwise the host makes the VM and calls the hook itself.
  if (!engine::JniBridge::getJavaVM()) {
    JNIEnv* env = nullptr;
    if (!options_.noJvm && jvm_.start(ZARNET_JAR)) env = jvm_.env();
    zarnet_android_app_init(env, nullptr);
  }
  // A game without an application object (while it is being built) gets the demo.
  if (!engine::Application::getInstance()) {
    engine::log("main", "no game application; showing the demo");
    demo_ = createDemoApplication();
  }
  return engine::Application::getInstance();
}

void Host::shutdown() {
  if (!configured_) return;
  configured_ = false;
  engine::HttpClient::destroyInstance();
  zarnet_app_shutdown();
  demo_.reset();
  engine::Director::reset();
  engine::SimpleAudio::getInstance().reset();
  engine::SimpleAudio::getInstance().setDevice(engine::createNullAudioDevice());
  engine::Settings::getInstance().close();
  saveLock_.release();
  jvm_.destroy();
}

}  // namespace desktop
