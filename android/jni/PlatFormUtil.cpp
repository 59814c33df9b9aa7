// The platform calls on Android: static methods of the game's activity. A method the
// activity lacks is skipped with a log line.
#include "platform/PlatFormUtil.h"

#include "JniHelper.h"
#include "base/Log.h"
#include "database/DBHandler.h"

using jnibridge::JniHelper;

namespace {

// No environment or no such method ends the call without telling the caller, and an exception
// thrown by the method is cleared before control returns. The name must belong to a static method
// without arguments or result, as the signature "()V" is fixed here.
void callActivityVoid(const char* name) {
    JNIEnv* env = JniHelper::getEnv();
    if (env == nullptr)
        return;
    jmethodID method = JniHelper::activityStaticMethod(env, name, "()V");
    if (method == nullptr)
        return;
    env->CallStaticVoidMethod(JniHelper::activityClass(env), method);
    JniHelper::checkException(env, name);
}

} // namespace

void PlatFormUtil::flurryLogEvent(const std::string& eventName,
                                  const std::map<std::string, std::string>& params) {
    JNIEnv* env = JniHelper::getEnv();
    if (env == nullptr)
        return;
    jmethodID newMap = JniHelper::activityStaticMethod(env, "getNewHashMap", "()Ljava/util/HashMap;");
    jmethodID event =
        JniHelper::activityStaticMethod(env, "flurryEvent", "(Ljava/lang/String;Ljava/util/HashMap;)V");
    // Both methods are resolved before the map is made, so an activity lacking either one runs no
    // Java code for the event.
    if (newMap == nullptr || event == nullptr)
        return;
    jclass activity = JniHelper::activityClass(env);
    jobject map = env->CallStaticObjectMethod(activity, newMap);
    if (JniHelper::checkException(env, "getNewHashMap") || map == nullptr) {
        eng::log("JNI: getNewHashMap gave no map; event %s dropped", eventName.c_str());
        return;
    }
    jclass hashMap = env->FindClass("java/util/HashMap");
    // A null class must not reach GetMethodID, and an exception left by FindClass is still pending
    // at this point; the one check below clears it for both calls.
    jmethodID put =
        hashMap ? env->GetMethodID(hashMap, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;")
                : nullptr;
    if (JniHelper::checkException(env, "java/util/HashMap.put") || put == nullptr) {
        eng::log("JNI: java/util/HashMap has no put; event %s dropped", eventName.c_str());
    } else {
        // std::map iterates in ascending key order.
        for (const auto& [key, value] : params) {
            jstring k = JniHelper::newString(env, key);
            jstring v = JniHelper::newString(env, value);
            // put returns the value formerly stored under the key, as a new local reference that
            // has to be released when not null.
            jobject previous = env->CallObjectMethod(map, put, k, v);
            // An exception costs this one entry; the loop goes on and the event is still sent.
            JniHelper::checkException(env, "put");
            if (previous != nullptr)
                env->DeleteLocalRef(previous);
            env->DeleteLocalRef(k);
            env->DeleteLocalRef(v);
        }
        jstring name = JniHelper::newString(env, eventName);
        env->CallStaticVoidMethod(activity, event, name, map);
        JniHelper::checkException(env, "flurryEvent");
        env->DeleteLocalRef(name);
    }
    // Reached from both branches, so a dropped event releases the class and the map too.
    if (hashMap != nullptr)
        env->DeleteLocalRef(hashMap);
    env->DeleteLocalRef(map);
}

void PlatFormUtil::rateApp() {
    callActivityVoid("rateApp");
}

void PlatFormUtil::showInterstitialAd() {
    // Players who have bought gems never see an interstitial.
    if (DBHandler::m_instance.isPurchase())
        return;
    callActivityVoid("showInterstitialAd");
}

void PlatFormUtil::sendMail() {
    callActivityVoid("sendMail");
}
