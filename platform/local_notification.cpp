/*
 * Schedules and cancels local notifications by calling static methods of the Java activity through
 * callStatic. The id given to show is the one to pass to cancel.
 */
#include "platform/local_notification.h"

#include "platform/jni_call.h"

namespace {
constexpr const char* kActivityClass = "com/quorvane/zarnet2/LumvexMyActivity";
}

void LocalNotification::show(std::string message, int delaySeconds, int id) {
  // The signature must match the Java method exactly, a string and two ints, or the lookup fails
  // and the call is skipped.
  platform_jni::callStatic(kActivityClass, "showLocalNotification", "(Ljava/lang/String;II)V",
                           [&](JNIEnv* env, jclass cls, jmethodID method) {
                             jstring text = platform_jni::newString(env, message.c_str());
                             env->CallStaticVoidMethod(cls, method, text,
                                                       static_cast<jint>(delaySeconds),
                                                       static_cast<jint>(id));
                             // Frees the local reference now instead of waiting for control to
                             // return to Java.
                             if (text) env->DeleteLocalRef(text);
                           });
}

void LocalNotification::cancel(int id) {
  platform_jni::callStatic(kActivityClass, "cancelLocalNotification", "(I)V",
                           [&](JNIEnv* env, jclass cls, jmethodID method) {
                             env->CallStaticVoidMethod(cls, method, static_cast<jint>(id));
                           });
}
