/*
 * Forwards the share dialog and rewarded video requests to static methods of the Java activity.
 * Each is a one-way call: nothing is returned, and a failed lookup goes unreported.
 */
#include "platform/native_launcher.h"

#include "platform/jni_call.h"

namespace {
constexpr const char* kActivityClass = "com/quorvane/zarnet2/LumvexMyActivity";

// Serves methods without arguments or result; the fixed "()V" signature rules out others.
void callVoid(const char* method) {
  platform_jni::callStatic(
      kActivityClass, method, "()V",
      [](JNIEnv* env, jclass cls, jmethodID id) { env->CallStaticVoidMethod(cls, id); });
}
}  // namespace

void NativeLauncher::openTweetDialog(char const* text, char const* url, bool flag) {
  platform_jni::callStatic(kActivityClass, "tweet", "(Ljava/lang/String;Ljava/lang/String;Z)V",
                           [&](JNIEnv* env, jclass cls, jmethodID method) {
                             // A null text or url becomes a null Java string and is still passed
                             // on, hence the checks before the references are released.
                             jstring jText = platform_jni::newString(env, text);
                             jstring jUrl = platform_jni::newString(env, url);
                             env->CallStaticVoidMethod(cls, method, jText, jUrl,
                                                       flag ? JNI_TRUE : JNI_FALSE);
                             if (jText) env->DeleteLocalRef(jText);
                             if (jUrl) env->DeleteLocalRef(jUrl);
                           });
}

void NativeLauncher::requestRewardedVideo() { callVoid("requestRewardedVideo"); }

void NativeLauncher::playingVideoAd() { callVoid("playingVideoAd"); }
