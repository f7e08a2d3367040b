// Holds the Java VM (when one runs) and attaches the calling thread. Only
// jni_bridge.cpp and the platform bridge include <jni.h>.
#pragma once

#include <initializer_list>
#include <string>

// Opaque so that this header stays free of <jni.h>.
struct JavaVM_;
struct JNIEnv_;
class _jstring;

namespace engine {

class JniBridge {
 public:
  static void setJavaVM(JavaVM_* vm);
  static JavaVM_* getJavaVM();
  // The env of the calling thread, attaching it when needed; nullptr when no VM.
  static JNIEnv_* getEnv();
  // Copies a Java string; "" for null.
  static std::string toStdString(JNIEnv_* env, _jstring* s);
  // Registers the native methods the desktop Java layer calls to write the
  // settings store ("org/lumvex/cpp/NativeSettings": setBool, setInt,
  // setString, getBool). Safe to call when the class is absent.
  static void registerSettingsNatives();

  // One native method of a Java class: its name, JNI signature and function.
  struct NativeMethod {
    const char* name;
    const char* signature;
    void* function;
  };
  // Registers methods on the Java class className ("org/lumvex/cpp/..."). False
  // when there is no VM; logged, with missing saying what is lost, when the
  // class is absent or the registration fails.
  static bool registerNatives(const char* className, std::initializer_list<NativeMethod> methods,
                              const char* missing);
};

}  // namespace engine
