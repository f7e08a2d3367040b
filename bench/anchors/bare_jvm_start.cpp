// Start-up anchor: a program that loads libjvm, creates a Java VM with the
// same options the host passes and destroys it.
#include <dlfcn.h>
#include <jni.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  const char* library = argc > 1 ? argv[1] : ZARNET_JVM_LIBRARY;
  void* jvm = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
  if (!jvm) {
    std::fprintf(stderr, "cannot load %s\n", library);
    return 1;
  }
  using CreateJavaVM = jint (*)(JavaVM**, void**, void*);
  auto create = reinterpret_cast<CreateJavaVM>(dlsym(jvm, "JNI_CreateJavaVM"));
  if (!create) return 1;
  std::string classPath = "-Djava.class.path=";
  JavaVMOption options[] = {{classPath.data(), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = 2;
  args.options = options;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  if (create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) return 1;
  vm->DestroyJavaVM();
  return 0;
}
