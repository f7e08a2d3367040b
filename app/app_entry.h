// The library entry: the platform's start hook calls this once when the
// library is loaded. env and activity may be null (desktop without a JVM).
#pragma once

#include <jni.h>

extern "C" void zarnet_android_app_init(JNIEnv* env, jobject activity);

// Destroys the application made by zarnet_android_app_init (host exit, tests).
// Safe to call when none exists.
extern "C" void zarnet_app_shutdown();
