/*
 * Loads libjvm at run time and starts a Java VM with the given jar on its class path, so the
 * program can run on a machine without Java. When start() returns false the caller carries on
 * without the Java layer. destroy() takes down what start() set up, and a second call finds vm_
 * null and skips the teardown.
 */
#include "desktop/jvm.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "desktop/platform_overlays.h"
#include "engine/jni_bridge.h"
#include "engine/log.h"
#include "platform/jni_call.h"

namespace desktop {

namespace {

using CreateJavaVM = jint (*)(JavaVM**, void**, void*);

// In order of preference: JAVA_HOME, the path set at build time unless it is empty or contains
// NOTFOUND, then the bare name, which dlopen() looks up on the loader's search path.
std::vector<std::string> jvmCandidates() {
  std::vector<std::string> paths;
  if (const char* home = std::getenv("JAVA_HOME"); home && home[0]) {
    paths.push_back(std::string(home) + "/lib/server/libjvm.so");
  }
  std::string built = ZARNET_JVM_LIBRARY;
  if (!built.empty() && built.find("NOTFOUND") == std::string::npos) paths.push_back(built);
  paths.push_back("libjvm.so");
  return paths;
}

}  // namespace

bool Jvm::start(const std::string& jarPath) {
  std::error_code ec;
  if (!std::filesystem::exists(jarPath, ec)) {
    engine::log("JVM", "no %s; running without the Java layer", jarPath.c_str());
    return false;
  }
  for (const auto& candidate : jvmCandidates()) {
    library_ = dlopen(candidate.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (library_) break;
  }
  if (!library_) {
    engine::log("JVM", "libjvm not found; running without the Java layer");
    return false;
  }
  auto create = reinterpret_cast<CreateJavaVM>(dlsym(library_, "JNI_CreateJavaVM"));
  if (!create) {
    destroy();
    return false;
  }
  // The option array points into this string's buffer, so it must outlive the create() call.
  std::string classPath = "-Djava.class.path=" + jarPath;
  // -Xrs keeps the JVM's hands off SIGINT and friends, so the host's exit path runs.
  JavaVMOption vmOptions[] = {{classPath.data(), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = sizeof(vmOptions) / sizeof(vmOptions[0]);
  args.options = vmOptions;
  // An option the VM does not know makes creation fail instead of being skipped.
  args.ignoreUnrecognized = JNI_FALSE;
  if (create(&vm_, reinterpret_cast<void**>(&env_), &args) != JNI_OK) {
    engine::log("JVM", "JNI_CreateJavaVM failed; running without the Java layer");
    vm_ = nullptr;
    env_ = nullptr;
    return false;
  }
  engine::JniBridge::setJavaVM(vm_);
  engine::JniBridge::registerSettingsNatives();
  platform_jni::resolvePlatformClasses(env_);
  registerOverlayNatives();
  return true;
}

void Jvm::destroy() {
  if (vm_) {
    // Class references need a live VM to be released, so this comes before DestroyJavaVM().
    platform_jni::releasePlatformClasses(env_);
    engine::JniBridge::setJavaVM(nullptr);
    vm_->DestroyJavaVM();
    vm_ = nullptr;
    env_ = nullptr;
  }
  // libjvm is never unloaded: it does not support being loaded twice.
  library_ = nullptr;
}

}  // namespace desktop
