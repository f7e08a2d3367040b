// One real JVM per test process, over the record-only Java doubles of the
// platform layer (compiled by the build into ZARNET_TEST_JAVA_FULL and
// ZARNET_TEST_JAVA_PARTIAL). Header-only so the app tests share it.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "engine/jni_bridge.h"

namespace test_jvm {

// Starts the JVM with -Xcheck:jni (a pending exception misused by our code is
// then fatal) and hands it to the engine. Returns the main thread's env.
inline JNIEnv* start(const std::string& classPath, std::vector<std::string> extraOptions = {}) {
  static JavaVM* vm = nullptr;
  static JNIEnv* env = nullptr;
  if (vm) return env;
  std::string cp = "-Djava.class.path=" + classPath;
  extraOptions.push_back(cp);
  extraOptions.push_back("-Xcheck:jni");
#ifdef ZARNET_TEST_EMULATED
  // Under qemu-user the JVM's own spawn helper, a target binary, cannot be
  // started; a forked JVM execs the program itself.
  extraOptions.push_back("-Djdk.lang.Process.launchMechanism=VFORK");
#endif
  std::vector<JavaVMOption> options;
  for (auto& option : extraOptions) options.push_back({option.data(), nullptr});
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
  args.ignoreUnrecognized = JNI_FALSE;
  if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
    vm = nullptr;
    env = nullptr;
    return nullptr;
  }
  engine::JniBridge::setJavaVM(vm);
  return env;
}

// Calls className.takeCalls() of a double: the lines recorded since the last take.
inline std::vector<std::string> takeCalls(JNIEnv* env, const char* className) {
  std::vector<std::string> out;
  jclass cls = env->FindClass(className);
  if (!cls) {
    env->ExceptionClear();
    return {"<no class>"};
  }
  jmethodID take = env->GetStaticMethodID(cls, "takeCalls", "()[Ljava/lang/String;");
  auto lines = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, take));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return {"<takeCalls threw>"};
  }
  // Standard UTF-8 (GetStringUTFChars would give modified UTF-8).
  jclass stringClass = env->FindClass("java/lang/String");
  jmethodID getBytes = env->GetMethodID(stringClass, "getBytes", "(Ljava/lang/String;)[B");
  jstring utf8 = env->NewStringUTF("UTF-8");
  const jsize n = lines ? env->GetArrayLength(lines) : 0;
  for (jsize i = 0; i < n; ++i) {
    jobject line = env->GetObjectArrayElement(lines, i);
    auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(line, getBytes, utf8));
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
      out.emplace_back("<getBytes threw>");
    } else {
      std::string text(static_cast<std::size_t>(env->GetArrayLength(bytes)), '\0');
      env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()),
                              reinterpret_cast<jbyte*>(text.data()));
      out.push_back(std::move(text));
      env->DeleteLocalRef(bytes);
    }
    env->DeleteLocalRef(line);
  }
  env->DeleteLocalRef(utf8);
  env->DeleteLocalRef(stringClass);
  if (lines) env->DeleteLocalRef(lines);
  env->DeleteLocalRef(cls);
  return out;
}

inline constexpr const char* kActivity = "com/quorvane/zarnet2/LumvexMyActivity";
inline constexpr const char* kAppActivity = "org/lumvex/cpp/AppActivity";

}  // namespace test_jvm
