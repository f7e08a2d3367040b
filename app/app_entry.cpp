#include "app/app_entry.h"

#include <memory>

#include "app/game_application.h"
#include "engine/jni_bridge.h"
#include "engine/log.h"

namespace {

// The one application; it lives until the process ends (or the host shuts down).
std::unique_ptr<GameApplication> gApp;

}  // namespace

extern "C" void zarnet_android_app_init(JNIEnv* env, jobject activity) {
  (void)activity;
  engine::log("main", "zarnet_android_app_init");
  if (env) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) == JNI_OK && vm) engine::JniBridge::setJavaVM(vm);
  }
  if (!gApp) gApp = std::make_unique<GameApplication>();
}

extern "C" void zarnet_app_shutdown() { gApp.reset(); }
