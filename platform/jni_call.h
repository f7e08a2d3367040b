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

// Resolves the platform classes and methods the game calls and keeps global
// references to them. Call it where env's class loader sees the platform layer
// (JNI_OnLoad, or right after the host made its JVM): a thread the engine
// attaches itself finds only system classes, as on a phone. Missing classes
// and methods are left out; their calls are skipped.
void resolvePlatformClasses(JNIEnv* env);
// Drops those references (before the VM goes away).
void releasePlatformClasses(JNIEnv* env);

// A local reference to a new Java string, or null for a null text.
jstring newString(JNIEnv* env, const char* text);

}  // namespace platform_jni
