// The Java platform layer of the desktop: a JVM started in-process with the
// desktop jar on its class path.
#pragma once

#include <jni.h>

#include <string>

namespace desktop {

class Jvm {
 public:
  // Starts a JVM when libjvm and the jar are found; env() is then non-null.
  bool start(const std::string& jarPath);
  void destroy();
  JNIEnv* env() const { return env_; }
  ~Jvm() { destroy(); }

 private:
  void* library_ = nullptr;
  JavaVM* vm_ = nullptr;
  JNIEnv* env_ = nullptr;
};

}  // namespace desktop
