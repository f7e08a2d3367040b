/*
 * Connects Java to the engine's settings store and gives native code a JNI environment on the
 * calling thread. setJavaVM has to come first: without a VM, getEnv returns null and
 * registerNatives returns false, both without a log line. Registration finds the class through
 * that environment and binds a table of functions; Java then calls these directly, and they
 * convert their keys with toStdString before reaching Settings.
 */
#include "engine/jni_bridge.h"

#include <jni.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/settings.h"

namespace engine {

std::string JniBridge::toStdString(JNIEnv* env, jstring s) {
  if (!s) return "";
  const char* chars = env->GetStringUTFChars(s, nullptr);
  if (!chars) return "";
  std::string out(chars);
  env->ReleaseStringUTFChars(s, chars);
  return out;
}

namespace {

std::atomic<JavaVM*> gVm{nullptr};

struct ThreadDetacher {
  JavaVM* vm = nullptr;
  ~ThreadDetacher() {
    // Runs as the thread ends. The comparison skips the detach when setJavaVM has since replaced
    // or cleared the VM, so a stale pointer is not called through.
    if (vm && vm == gVm.load()) vm->DetachCurrentThread();
  }
};

constexpr const char* kSettingsClass = "org/lumvex/cpp/NativeSettings";

void JNICALL nativeSetBool(JNIEnv* env, jclass, jstring key, jboolean value) {
  if (!key) return;
  Settings::getInstance().setBoolForKey(JniBridge::toStdString(env, key).c_str(),
                                        value == JNI_TRUE);
}

void JNICALL nativeSetInt(JNIEnv* env, jclass, jstring key, jint value) {
  if (!key) return;
  Settings::getInstance().setIntegerForKey(JniBridge::toStdString(env, key).c_str(), value);
}

// Only a null key is ignored; a null value is passed on as an empty string.
void JNICALL nativeSetString(JNIEnv* env, jclass, jstring key, jstring value) {
  if (!key) return;
  Settings::getInstance().setStringForKey(JniBridge::toStdString(env, key).c_str(),
                                          JniBridge::toStdString(env, value));
}

jboolean JNICALL nativeGetBool(JNIEnv* env, jclass, jstring key) {
  if (!key) return JNI_FALSE;
  return Settings::getInstance().getBoolForKey(JniBridge::toStdString(env, key).c_str())
             ? JNI_TRUE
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
  // Threads already attached leave here without arming the detacher, so a thread that Java started
  // is not detached by this code.
  if (rc == JNI_OK) return env;
  // As a daemon, so an attached thread never holds up DestroyJavaVM at exit;
  // detached again when the thread ends.
  if (rc == JNI_EDETACHED &&
      vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) {
    thread_local ThreadDetacher detacher;
    detacher.vm = vm;
    return env;
  }
  // rc is still GetEnv's result, so a failed attach logs -2 (JNI_EDETACHED), not the attach error.
  log("JNI", "cannot get a JNI environment (%d)", static_cast<int>(rc));
  return nullptr;
}

bool JniBridge::registerNatives(const char* className, std::initializer_list<NativeMethod> methods,
                                const char* missing) {
  JNIEnv* env = getEnv();
  if (!env) return false;
  jclass cls = env->FindClass(className);
  if (!cls) {
    // FindClass leaves an exception pending, which would disturb later JNI calls or surface in
    // Java.
    if (env->ExceptionCheck()) env->ExceptionClear();
    log("JNI", "%s not found; %s", className, missing);
    return false;
  }
  std::vector<JNINativeMethod> table;
  for (const NativeMethod& m : methods) {
    table.push_back({const_cast<char*>(m.name), const_cast<char*>(m.signature), m.function});
  }
  const bool ok =
      env->RegisterNatives(cls, table.data(), static_cast<jint>(table.size())) == JNI_OK;
  if (!ok) {
    if (env->ExceptionCheck()) env->ExceptionClear();
    log("JNI", "RegisterNatives on %s failed", className);
  }
  // A natively attached thread has no Java frame whose return would free this reference.
  env->DeleteLocalRef(cls);
  return ok;
}

void JniBridge::registerSettingsNatives() {
  // Each signature must match both the Java declaration and the C++ parameters after JNIEnv and
  // jclass: (Ljava/lang/String;Z)V takes a String and a boolean and returns nothing.
  registerNatives(kSettingsClass,
                  {{"setBool", "(Ljava/lang/String;Z)V", reinterpret_cast<void*>(nativeSetBool)},
                   {"setInt", "(Ljava/lang/String;I)V", reinterpret_cast<void*>(nativeSetInt)},
                   {"setString", "(Ljava/lang/String;Ljava/lang/String;)V",
                    reinterpret_cast<void*>(nativeSetString)},
                   {"getBool", "(Ljava/lang/String;)Z", reinterpret_cast<void*>(nativeGetBool)}},
                  "Java settings writes are off");
}

}  // namespace engine
