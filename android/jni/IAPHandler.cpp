// Purchases on Android: the activity's "buy" opens the platform's purchase dialog; its
// result comes back through the native entry points (NativeEntries.cpp).
#include "platform/IAPHandler.h"

#include "JniHelper.h"

using jnibridge::JniHelper;

void IAPHandler::testBuy(const std::string& productId) {
    JNIEnv* env = JniHelper::getEnv();
    if (env == nullptr)
        return;
    jmethodID buy = JniHelper::activityStaticMethod(env, "buy", "(Ljava/lang/String;)V");
    if (buy == nullptr)
        return;
    jstring id = JniHelper::newString(env, productId);
    env->CallStaticVoidMethod(JniHelper::activityClass(env), buy, id);
    JniHelper::checkException(env, "buy");
    env->DeleteLocalRef(id);
}
