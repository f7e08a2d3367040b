/*
 * Ties the host to the game: loading the library stores the JavaVM and prepares the JNI side, the
 * start hook creates the one application, and shutdown destroys it.
 */
#include "app/app_entry.h"

#include <memory>

#include "app/game_application.h"
#include "engine/jni_bridge.h"
#include "engine/log.h"
#include "platform/jni_call.h"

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
  // A repeated call keeps the running application; after a shutdown the next call builds a new
  // one.
  if (!gApp) gApp = std::make_unique<GameApplication>();
}

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved) {
  (void)reserved;
  JNIEnv* env = nullptr;
  // JNI_ERR makes the JVM refuse the library, before anything is stored or registered.
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) return JNI_ERR;
  engine::JniBridge::setJavaVM(vm);
  engine::JniBridge::registerSettingsNatives();
  platform_jni::resolvePlatformClasses(env);
  return JNI_VERSION_1_6;
}

// The destructor also removes the save notice and its frame observer.
extern "C" void zarnet_app_shutdown() { gApp.reset(); }
