#include "platform/jni_call.h"

#include "engine/jni_bridge.h"

namespace platform_jni {

namespace {

bool clearException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

}  // namespace

void callStatic(const char* className, const char* method, const char* signature,
                const std::function<void(JNIEnv*, jclass, jmethodID)>& call) {
  JNIEnv* env = engine::JniBridge::getEnv();
  if (!env) return;
  jclass cls = env->FindClass(className);
  if (clearException(env) || !cls) {
    if (cls) env->DeleteLocalRef(cls);
    return;
  }
  jmethodID id = env->GetStaticMethodID(cls, method, signature);
  if (!clearException(env) && id) {
    call(env, cls, id);
    clearException(env);
  }
  env->DeleteLocalRef(cls);
}

jstring newString(JNIEnv* env, const char* text) {
  if (!text) return nullptr;
  jstring s = env->NewStringUTF(text);
  if (clearException(env)) return nullptr;
  return s;
}

}  // namespace platform_jni
