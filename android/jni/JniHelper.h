// The bridge's access to Java: the VM handed over by the load hook, the JNIEnv of the
// calling thread (attached on first use), the activity class, and method lookups that
// log and clear the pending exception when a method is missing, so a Java side that lacks
// a method costs one log line, never a crash.
#pragma once

#include <jni.h>

#include <string>

namespace jnibridge {

constexpr const char* ACTIVITY_CLASS = "com/morvane/zelvo/MainActivity";

class JniHelper {
  public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment, attaching the thread when needed; nullptr without a VM.
    static JNIEnv* getEnv();

    // A global reference to the activity class (looked up once; nullptr and a log line when absent).
    static jclass activityClass(JNIEnv* env);
    // A static method of the activity, or nullptr (logged, exception cleared) when it lacks it.
    static jmethodID activityStaticMethod(JNIEnv* env, const char* name, const char* signature);
    // An instance method of object's class, or nullptr (logged, exception cleared).
    static jmethodID objectMethod(JNIEnv* env, jobject object, const char* name, const char* signature);

    // True (and the exception logged and cleared) when the last Java call threw.
    static bool checkException(JNIEnv* env, const char* what);

    // Java strings from and to UTF-8 text; a null reference gives "".
    static std::string toString(JNIEnv* env, jstring text);
    static jstring newString(JNIEnv* env, const std::string& text);
    // Calls a no-argument method returning a String on object; "" when it fails.
    static std::string callStringMethod(JNIEnv* env, jobject object, const char* name);
};

} // namespace jnibridge
