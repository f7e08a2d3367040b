// The library entry: the platform's start hook calls this once when the
// library is loaded. env and activity may be null (desktop without a JVM).
#pragma once

#include <jni.h>

extern "C" void zarnet_android_app_init(JNIEnv* env, jobject activity);

// Called by the JVM when Java loads the game library (System.loadLibrary): the
// one moment the platform layer's class loader is at hand, so the platform
// classes and methods are resolved and the settings natives registered here.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

// Destroys the application made by zarnet_android_app_init (host exit, tests).
// Safe to call when none exists.
extern "C" void zarnet_app_shutdown();
