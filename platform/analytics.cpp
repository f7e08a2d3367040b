/*
 * Reports a screen name by calling a static Java method through callStatic, and releases the
 * temporary Java string afterwards, so repeated reports do not pile up local references.
 */
#include "platform/analytics.h"

#include "platform/jni_call.h"

void GoogleAnalyticsTracker::sendScreen(char const* name) {
  platform_jni::callStatic("org/lumvex/cpp/AppActivity", "sendScreen", "(Ljava/lang/String;)V",
                           [&](JNIEnv* env, jclass cls, jmethodID method) {
                             jstring jName = platform_jni::newString(env, name);
                             env->CallStaticVoidMethod(cls, method, jName);
                             if (jName) env->DeleteLocalRef(jName);
                           });
}
