/*
 * Links native code to a Java VM through one shared atomic VM pointer. The pointer has to be set
 * before getEnv or registerSettingsNatives is called, as both give up without it. getEnv reuses a
 * thread's existing attachment or makes one that ends with the thread. Registration uses that env
 * to bind the Java class's methods to the functions here, which pass each call on to the Settings
 * singleton.
 */
#include "engine/jni_bridge.h"

#include <jni.h>

#include <atomic>
#include <string>

#include "engine/log.h"
#include "engine/settings.h"

namespace engine {

namespace {

std::atomic<JavaVM*> gVm{nullptr};

struct ThreadDetacher {
  JavaVM* vm = nullptr;
  ~ThreadDetacher() {
    // Skipped once the stored VM has been cleared or replaced, so a thread that ends late makes no
    // call through the old pointer.
    if (vm && vm == gVm.load()) vm->DetachCurrentThread();
  }
};

constexpr const char* kSettingsClass = "org/lumvex/cpp/NativeSettings";

// Copies a Java string; "" for null.
std::string toStdString(JNIEnv* env, jstring s) {
  if (!s) return "";
  const char* chars = env->GetStringUTFChars(s, nullptr);
  if (!chars) return "";
  // Copied before the release below, after which chars is no longer valid.
  std::string out(chars);
  env->ReleaseStringUTFChars(s, chars);
  return out;
}

void JNICALL nativeSetBool(JNIEnv* env, jclass, jstring key, jboolean value) {
  if (!key) return;
  Settings::getInstance().setBoolForKey(toStdString(env, key).c_str(), value == JNI_TRUE);
}

void JNICALL nativeSetInt(JNIEnv* env, jclass, jstring key, jint value) {
  if (!key) return;
  Settings::getInstance().setIntegerForKey(toStdString(env, key).c_str(), value);
}

// A null key drops the write, but a null value is stored as "".
void JNICALL nativeSetString(JNIEnv* env, jclass, jstring key, jstring value) {
  if (!key) return;
  Settings::getInstance().setStringForKey(toStdString(env, key).c_str(), toStdString(env, value));
}

jboolean JNICALL nativeGetBool(JNIEnv* env, jclass, jstring key) {
  if (!key) return JNI_FALSE;
  return Settings::getInstance().getBoolForKey(toStdString(env, key).c_str()) ? JNI_TRUE
                                                                              : JNI_FALSE;
}

}  // namespace

void JniBridge::setJavaVM(JavaVM_* vm) { gVm = vm; }

JavaVM_* JniBridge::getJavaVM() { return gVm; }

JNIEnv_* JniBridge::getEnv() {
  JavaVM* vm = gVm;
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (rc == JNI_OK) return env;
  // As a daemon, so an attached thread never holds up DestroyJavaVM at exit;
  // detached again when the thread ends.
  if (rc == JNI_EDETACHED &&
      vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) {
    // Constructed only on threads attached here, so one that was already attached is never
    // detached by this code.
    thread_local ThreadDetacher detacher;
    detacher.vm = vm;
    return env;
  }
  // rc is still GetEnv's result, so a failed attach logs -2 (JNI_EDETACHED).
  log("JNI", "cannot get a JNI environment (%d)", static_cast<int>(rc));
  return nullptr;
}

void JniBridge::registerSettingsNatives() {
  JNIEnv* env = getEnv();
  if (!env) return;
  jclass cls = env->FindClass(kSettingsClass);
  if (!cls) {
    // A failed FindClass leaves an exception pending, which must be cleared before most other JNI
    // calls.
    if (env->ExceptionCheck()) env->ExceptionClear();
    log("JNI", "%s not found; Java settings writes are off", kSettingsClass);
    return;
  }
  // Each signature must match its function's parameters after env and jclass:
  // (Ljava/lang/String;I)V is jstring, jint, returning void.
  static const JNINativeMethod kMethods[] = {
      {const_cast<char*>("setBool"), const_cast<char*>("(Ljava/lang/String;Z)V"),
       reinterpret_cast<void*>(nativeSetBool)},
      {const_cast<char*>("setInt"), const_cast<char*>("(Ljava/lang/String;I)V"),
       reinterpret_cast<void*>(nativeSetInt)},
      {const_cast<char*>("setString"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"),
       reinterpret_cast<void*>(nativeSetString)},
      {const_cast<char*>("getBool"), const_cast<char*>("(Ljava/lang/String;)Z"),
       reinterpret_cast<void*>(nativeGetBool)},
  };
  if (env->RegisterNatives(cls, kMethods, sizeof(kMethods) / sizeof(kMethods[0])) != JNI_OK) {
    if (env->ExceptionCheck()) env->ExceptionClear();
    log("JNI", "RegisterNatives on %s failed", kSettingsClass);
  }
  env->DeleteLocalRef(cls);
}

}  // namespace engine
