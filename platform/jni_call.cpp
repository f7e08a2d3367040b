/*
 * Calls static Java methods from native code and builds Java strings from C strings.
 * resolvePlatformClasses fills two tables with class references and method ids, and callStatic
 * serves its calls from them; before that, or after a release, it looks the class up for each
 * call. A class or method that can't be found makes the call do nothing, and Java exceptions are
 * cleared on the way, so callers are told of neither.
 */
#include "platform/jni_call.h"

#include <cstring>

#include "engine/jni_bridge.h"

namespace platform_jni {

namespace {

// Returns whether an exception was pending. Most JNI functions must not be called while one is, so
// lookups here are followed by this check.
bool clearException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

}  // namespace

namespace {

struct PlatformMethod {
  const char* className;
  const char* method;
  const char* signature;
  // Null until resolved, and still null if the lookup failed; callStatic then skips the call.
  jmethodID id = nullptr;
};

constexpr const char* kActivityClass = "com/quorvane/zarnet2/LumvexMyActivity";
constexpr const char* kAnalyticsClass = "org/lumvex/cpp/AppActivity";

// Every static method the game calls on the platform layer.
PlatformMethod gMethods[] = {
    {kActivityClass, "showLocalNotification", "(Ljava/lang/String;II)V"},
    {kActivityClass, "cancelLocalNotification", "(I)V"},
    {kActivityClass, "tweet", "(Ljava/lang/String;Ljava/lang/String;Z)V"},
    {kActivityClass, "requestRewardedVideo", "()V"},
    {kActivityClass, "playingVideoAd", "()V"},
    {kAnalyticsClass, "sendScreen", "(Ljava/lang/String;)V"},
};

struct PlatformClass {
  const char* name;
  jclass global = nullptr;
};

// A class named in gMethods needs a row here too, or its methods are never resolved.
PlatformClass gClasses[] = {{kActivityClass}, {kAnalyticsClass}};

// Written before the engine's thread starts and after it ends; read only between.
bool gResolved = false;

PlatformClass* findClass(const char* name) {
  for (auto& c : gClasses) {
    if (std::strcmp(c.name, name) == 0) return &c;
  }
  return nullptr;
}

// The signature is compared as well, since Java overloads share a name.
PlatformMethod* findMethod(const char* className, const char* method, const char* signature) {
  for (auto& m : gMethods) {
    if (std::strcmp(m.className, className) == 0 && std::strcmp(m.method, method) == 0 &&
        std::strcmp(m.signature, signature) == 0) {
      return &m;
    }
  }
  return nullptr;
}

}  // namespace

void resolvePlatformClasses(JNIEnv* env) {
  // Drops references from an earlier resolve, which would otherwise leak when overwritten.
  releasePlatformClasses(env);
  for (auto& c : gClasses) {
    jclass local = env->FindClass(c.name);
    if (clearException(env) || !local) continue;
    // A local reference is valid only on this thread and until the native call returns; the global
    // one lets other threads use the class and keeps it loaded, so the method ids stay valid.
    c.global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
  }
  for (auto& m : gMethods) {
    PlatformClass* c = findClass(m.className);
    if (!c || !c->global) continue;
    m.id = env->GetStaticMethodID(c->global, m.method, m.signature);
    // A missing method raises NoSuchMethodError, which must be cleared before the next lookup.
    if (clearException(env)) m.id = nullptr;
  }
  // Set even when some lookups failed, so callStatic treats an empty row as absent and doesn't
  // search again.
  gResolved = true;
}

void releasePlatformClasses(JNIEnv* env) {
  for (auto& c : gClasses) {
    // With a null env the references can't be deleted; the tables are still reset.
    if (c.global && env) env->DeleteGlobalRef(c.global);
    c.global = nullptr;
  }
  for (auto& m : gMethods) m.id = nullptr;
  gResolved = false;
}

void callStatic(const char* className, const char* method, const char* signature,
                const std::function<void(JNIEnv*, jclass, jmethodID)>& call) {
  JNIEnv* env = engine::JniBridge::getEnv();
  if (!env) return;
  PlatformClass* known = gResolved ? findClass(className) : nullptr;
  if (known) {
    if (!known->global) return;  // absent from this platform layer
    PlatformMethod* listed = findMethod(className, method, signature);
    // A method missing from gMethods still works on a known class, at the cost of a lookup on each
    // call.
    jmethodID id = listed ? listed->id : env->GetStaticMethodID(known->global, method, signature);
    if (!clearException(env) && id) {
      call(env, known->global, id);
      // Clears what the Java method itself threw, so it can't upset the next JNI call.
      clearException(env);
    }
    return;
  }
  // Not resolved up front (a JVM made by a test): looked up with this thread's loader.
  jclass cls = env->FindClass(className);
  if (clearException(env) || !cls) {
    if (cls) env->DeleteLocalRef(cls);
    return;
  }
  jmethodID id = env->GetStaticMethodID(cls, method, signature);
  if (!clearException(env) && id) {
    call(env, cls, id);
    clearException(env);
  }
  // A native thread that stays attached doesn't return to Java to free its local references, so
  // they would pile up.
  env->DeleteLocalRef(cls);
}

namespace {

// NewStringUTF takes modified UTF-8: valid sequences of one to three bytes.
bool isModifiedUtf8Safe(const unsigned char* p) {
  while (*p) {
    int extra = 0;
    if (*p < 0x80) {
      extra = 0;
    } else if ((*p & 0xE0) == 0xC0) {
      extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      extra = 2;
    } else {
      return false;  // four-byte sequences (emoji) and stray bytes
    }
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
      // The terminator fails this test too, so a sequence cut short at the end of the text returns
      // before p can pass it.
      if ((*p & 0xC0) != 0x80) return false;
    }
  }
  return true;
}

// new String(bytes, UTF_8): any byte sequence, invalid ones replaced.
jstring decodeUtf8(JNIEnv* env, const char* text) {
  const auto length = static_cast<jsize>(std::strlen(text));
  jclass stringClass = env->FindClass("java/lang/String");
  if (clearException(env) || !stringClass) return nullptr;
  jstring result = nullptr;
  jmethodID ctor = env->GetMethodID(stringClass, "<init>", "([BLjava/lang/String;)V");
  // NewByteArray must not run with an exception pending, so a failed constructor lookup leaves
  // bytes and then charset null, and the decoding is skipped.
  jbyteArray bytes = clearException(env) ? nullptr : env->NewByteArray(length);
  jstring charset = bytes ? env->NewStringUTF("UTF-8") : nullptr;
  if (!clearException(env) && ctor && bytes && charset) {
    env->SetByteArrayRegion(bytes, 0, length, reinterpret_cast<const jbyte*>(text));
    result = static_cast<jstring>(env->NewObject(stringClass, ctor, bytes, charset));
    if (clearException(env)) result = nullptr;
  }
  if (charset) env->DeleteLocalRef(charset);
  if (bytes) env->DeleteLocalRef(bytes);
  env->DeleteLocalRef(stringClass);
  return result;
}

}  // namespace

// Gives a local reference, or null for null text or a failed conversion. Text with an emoji takes
// the slower byte-array path, because NewStringUTF doesn't accept four-byte sequences.
jstring newString(JNIEnv* env, const char* text) {
  if (!text) return nullptr;
  if (!isModifiedUtf8Safe(reinterpret_cast<const unsigned char*>(text))) {
    return decodeUtf8(env, text);
  }
  jstring s = env->NewStringUTF(text);
  if (clearException(env)) return nullptr;
  return s;
}

}  // namespace platform_jni
