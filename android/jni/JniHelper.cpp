/*
 * Gives native code an environment for its thread, resolves Java methods and turns Java exceptions
 * into log lines. setJavaVM has to run first, since getEnv draws on the stored VM. Method lookups
 * on the activity go through activityClass, which fills one process-wide class reference under a
 * mutex. Lookups and calls are followed by checkException because JNI permits hardly any calls
 * while an exception is pending; failures reach callers as null or an empty string.
 */
#include "JniHelper.h"

#include "base/Log.h"

#include <atomic>
#include <mutex>

namespace jnibridge {

namespace {
std::atomic<JavaVM*> g_vm{nullptr};
std::mutex g_classMutex;
jclass g_activityClass = nullptr;
} // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    g_vm.store(vm);
}

JavaVM* JniHelper::getJavaVM() {
    return g_vm.load();
}

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_vm.load();
    if (vm == nullptr) {
        eng::log("JNI: no Java VM");
        return nullptr;
    }
    void* env = nullptr;
    jint rc = vm->GetEnv(&env, JNI_VERSION_1_4);
    // Only a detached thread is attached; one the VM already knows gets its existing environment,
    // so repeated calls cost just the query.
    if (rc == JNI_EDETACHED) {
        if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) {
            eng::log("JNI: cannot attach the thread to the Java VM");
            return nullptr;
        }
    } else if (rc != JNI_OK) {
        eng::log("JNI: cannot get the environment (%d)", static_cast<int>(rc));
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

jclass JniHelper::activityClass(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(g_classMutex);
    // A failed lookup leaves the field null, so the next call tries again.
    if (g_activityClass == nullptr && env != nullptr) {
        jclass local = env->FindClass(ACTIVITY_CLASS);
        // checkException stands first so that it runs even when local is null; a pending exception
        // would otherwise stay for the next JNI call.
        if (checkException(env, ACTIVITY_CLASS) || local == nullptr) {
            eng::log("JNI: class %s not found", ACTIVITY_CLASS);
            return nullptr;
        }
        // FindClass returns a local reference, valid only in this thread and until the native call
        // returns; the cached class has to outlive both.
        g_activityClass = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
    }
    return g_activityClass;
}

jmethodID JniHelper::activityStaticMethod(JNIEnv* env, const char* name, const char* signature) {
    jclass cls = activityClass(env);
    if (cls == nullptr)
        return nullptr;
    jmethodID method = env->GetStaticMethodID(cls, name, signature);
    if (checkException(env, name) || method == nullptr) {
        eng::log("JNI: %s has no static method %s%s; call skipped", ACTIVITY_CLASS, name, signature);
        return nullptr;
    }
    return method;
}

jmethodID JniHelper::objectMethod(JNIEnv* env, jobject object, const char* name, const char* signature) {
    if (env == nullptr || object == nullptr) {
        eng::log("JNI: method %s%s asked of a null object; call skipped", name, signature);
        return nullptr;
    }
    jclass cls = env->GetObjectClass(object);
    jmethodID method = env->GetMethodID(cls, name, signature);
    env->DeleteLocalRef(cls);
    if (checkException(env, name) || method == nullptr) {
        eng::log("JNI: object has no method %s%s; call skipped", name, signature);
        return nullptr;
    }
    return method;
}

bool JniHelper::checkException(JNIEnv* env, const char* what) {
    if (env == nullptr || !env->ExceptionCheck())
        return false;
    env->ExceptionClear();
    eng::log("JNI: Java exception in %s (cleared)", what);
    return true;
}

std::string JniHelper::toString(JNIEnv* env, jstring text) {
    if (env == nullptr || text == nullptr)
        return std::string();
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (chars == nullptr) {
        checkException(env, "GetStringUTFChars");
        return std::string();
    }
    // Copied before the release, after which chars may no longer be read.
    std::string out(chars);
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

jstring JniHelper::newString(JNIEnv* env, const std::string& text) {
    jstring s = env->NewStringUTF(text.c_str());
    checkException(env, "NewStringUTF");
    return s;
}

// An empty result is ambiguous: the object was null, the method is missing, it threw, it returned
// null, or the text really is empty. Callers that must tell these apart need a check of their own.
std::string JniHelper::callStringMethod(JNIEnv* env, jobject object, const char* name) {
    jmethodID method = objectMethod(env, object, name, "()Ljava/lang/String;");
    if (method == nullptr)
        return std::string();
    jstring value = static_cast<jstring>(env->CallObjectMethod(object, method));
    if (checkException(env, name))
        return std::string();
    std::string out = toString(env, value);
    if (value != nullptr)
        env->DeleteLocalRef(value);
    return out;
}

} // namespace jnibridge
