// Fire-and-forget static calls into the platform layer. Anything missing (VM,
// class, method) skips the call; no Java exception is left pending.
#pragma once

#include <jni.h>

#include <functional>

namespace platform_jni {

// Looks up className.method(signature) and runs call with the env, class and
// method when all exist; clears any exception raised by the lookup or call.
void callStatic(const char* className, const char* method, const char* signature,
                const std::function<void(JNIEnv*, jclass, jmethodID)>& call);

// A local reference to a new Java string, or null for a null text.
jstring newString(JNIEnv* env, const char* text);

}  // namespace platform_jni
