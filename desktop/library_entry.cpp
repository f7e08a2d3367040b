// What the desktop activity (org.lumvex.cpp.AppActivity in zarnet.jar) calls
// once Java has loaded libzarnet.so: the start hook with the activity, then the
// game run on the engine's own thread, as on a phone.
#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "app/app_entry.h"
#include "desktop/command_line.h"
#include "desktop/platform_overlays.h"

extern "C" JNIEXPORT void JNICALL Java_org_lumvex_cpp_AppActivity_nativeInit(JNIEnv* env,
                                                                             jobject activity) {
  zarnet_android_app_init(env, activity);
  // Here, in a native method of the activity, FindClass still uses the
  // layer's class loader.
  desktop::registerOverlayNatives();
}

// args: the command line as UTF-8 bytes (JNI's own strings are modified UTF-8).
extern "C" JNIEXPORT jint JNICALL Java_org_lumvex_cpp_AppActivity_nativeRun(JNIEnv* env, jclass,
                                                                            jobjectArray args) {
  std::vector<std::string> words;
  const jsize count = args ? env->GetArrayLength(args) : 0;
  for (jsize i = 0; i < count; ++i) {
    auto bytes = static_cast<jbyteArray>(env->GetObjectArrayElement(args, i));
    std::string word;
    if (bytes) {
      word.resize(static_cast<std::size_t>(env->GetArrayLength(bytes)));
      env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(word.size()),
                              reinterpret_cast<jbyte*>(word.data()));
      env->DeleteLocalRef(bytes);
    }
    words.push_back(std::move(word));
  }
  int code = 1;
  // The caller's thread waits here, in native code, while the engine's thread
  // plays; that one attaches itself to the VM for the game's platform calls.
  std::thread engine([&] { code = desktop::runCommandLine(words); });
  engine.join();
  return code;
}
