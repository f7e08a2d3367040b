// The Java layer writes the settings store through natives registered by the
// bridge; this drives them from a real JVM with the desktop jar.
#include "engine/jni_bridge.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <filesystem>
#include <string>
#include <thread>

#include "engine/settings.h"

namespace {

// The jar lies in the build tree. The JVM test skips itself when it is not there, so a build
// without Java still passes.
const std::string kJar = std::string(ZARNET_BINARY_DIR) + "/java/zarnet-desktop.jar";

// With no VM, asking for an env gives null and registering must simply return, so callers need no
// check of their own.
TEST(JniBridgeTest, WithoutAVmThereIsNoEnvAndRegisteringIsHarmless) {
  engine::JniBridge::setJavaVM(nullptr);
  EXPECT_EQ(engine::JniBridge::getEnv(), nullptr);
  engine::JniBridge::registerSettingsNatives();
}

TEST(JniBridgeTest, JavaWritesReachTheStoreFromAnyThread) {
  if (!std::filesystem::exists(kJar)) GTEST_SKIP() << "no " << kJar;
  std::string classPath = "-Djava.class.path=" + kJar;
  // The options hold raw pointers, so classPath must stay alive and unchanged until the VM has
  // been created. -Xrs reduces the JVM's use of operating system signals, leaving them to the test
  // process.
  JavaVMOption options[] = {{classPath.data(), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = 2;
  args.options = options;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  ASSERT_EQ(JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args), JNI_OK);
  // The bridge must know the VM before the natives are registered, since registering needs an env.
  // This thread created the VM and is already attached, so the bridge must return the same env.
  engine::JniBridge::setJavaVM(vm);
  EXPECT_EQ(engine::JniBridge::getEnv(), env);
  engine::JniBridge::registerSettingsNatives();
  // A failed registration would leave a Java exception pending, and most JNI calls must not be
  // made in that state.
  ASSERT_FALSE(env->ExceptionCheck());

  jclass cls = env->FindClass("org/lumvex/cpp/NativeSettings");
  ASSERT_NE(cls, nullptr);
  jmethodID setBool = env->GetStaticMethodID(cls, "setBool", "(Ljava/lang/String;Z)V");
  jmethodID setInt = env->GetStaticMethodID(cls, "setInt", "(Ljava/lang/String;I)V");
  jmethodID setString =
      env->GetStaticMethodID(cls, "setString", "(Ljava/lang/String;Ljava/lang/String;)V");
  jmethodID getBool = env->GetStaticMethodID(cls, "getBool", "(Ljava/lang/String;)Z");
  // A lookup with the wrong name or signature gives a null ID, which must not be used in a call.
  ASSERT_TRUE(setBool && setInt && setString && getBool);

  auto& store = engine::Settings::getInstance();
  jstring loaded = env->NewStringUTF("key_is_loaded_play_movie_ad");
  env->CallStaticVoidMethod(cls, setBool, loaded, JNI_TRUE);
  ASSERT_FALSE(env->ExceptionCheck());
  EXPECT_TRUE(store.getBoolForKey("key_is_loaded_play_movie_ad"));
  EXPECT_EQ(env->CallStaticBooleanMethod(cls, getBool, loaded), JNI_TRUE);
  // Now the other way round: a value changed in C++ is seen by Java, so both sides share one store
  // and Java keeps no copy.
  store.setBoolForKey("key_is_loaded_play_movie_ad", false);
  EXPECT_EQ(env->CallStaticBooleanMethod(cls, getBool, loaded), JNI_FALSE);

  jstring text = env->NewStringUTF("\xE5\x88\x9D\xE5\x9B\x9E text");
  jstring textKey = env->NewStringUTF("some_string_key");
  env->CallStaticVoidMethod(cls, setString, textKey, text);
  EXPECT_EQ(store.getStringForKey("some_string_key"), "\xE5\x88\x9D\xE5\x9B\x9E text");
  env->CallStaticVoidMethod(cls, setString, textKey, nullptr);  // null reads as ""
  // The default "x" tells the cases apart: a missing key would return it, while a stored empty
  // text returns "".
  EXPECT_EQ(store.getStringForKey("some_string_key", "x"), "");

  // The platform layer's own threads: the bridge attaches them.
  jclass global = static_cast<jclass>(env->NewGlobalRef(cls));
  std::thread worker([&] {
    // An env belongs to one thread, so the worker must get one of its own. Local references are
    // bound to their thread as well, hence the global reference to the class; the method IDs may
    // be shared.
    JNIEnv* threadEnv = engine::JniBridge::getEnv();
    ASSERT_NE(threadEnv, nullptr);
    EXPECT_NE(threadEnv, env);
    jstring key = threadEnv->NewStringUTF("key_is_get_coin_movie_ad");
    threadEnv->CallStaticVoidMethod(global, setBool, key, JNI_TRUE);
    jstring intKey = threadEnv->NewStringUTF("an_int_key");
    threadEnv->CallStaticVoidMethod(global, setInt, intKey, -7);
    threadEnv->DeleteLocalRef(key);
    threadEnv->DeleteLocalRef(intKey);
  });  // the bridge detaches the thread as it ends
  worker.join();
  EXPECT_TRUE(store.getBoolForKey("key_is_get_coin_movie_ad"));
  EXPECT_EQ(store.getIntegerForKey("an_int_key"), -7);
  env->DeleteGlobalRef(global);
  // The bridge forgets the VM before it is destroyed, so a later getEnv() cannot reach a dead one.
  // The global reference goes earlier still, while the env is valid.
  engine::JniBridge::setJavaVM(nullptr);
  vm->DestroyJavaVM();
}

}  // namespace
