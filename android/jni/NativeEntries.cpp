// The native methods of the game's activity and the library's load hook. They run on
// whatever thread the activity calls them on: nothing here touches the player database
// except through the main-thread hand-off (and the thread-safe purchase flag).
#include "JniHelper.h"

#include "base/Log.h"
#include "database/DBHandler.h"
#include "platform/IAPHandler.h"
#include "platform/StoreProducts.h"

using jnibridge::JniHelper;

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    JniHelper::setJavaVM(vm);
    // The class is looked up here, where the activity's own class loader is in charge;
    // threads attached later may not find it.
    void* env = nullptr;
    // A failed lookup here does not stop the load: activityClass logs it, keeps no class and tries
    // again on the next request.
    if (vm->GetEnv(&env, JNI_VERSION_1_4) == JNI_OK)
        JniHelper::activityClass(static_cast<JNIEnv*>(env));
    return JNI_VERSION_1_4;
}

JNIEXPORT jobjectArray JNICALL Java_com_morvane_zelvo_MainActivity_fetchProductIdArray(JNIEnv* env, jobject) {
    jclass stringClass = env->FindClass("java/lang/String");
    if (JniHelper::checkException(env, "fetchProductIdArray") || stringClass == nullptr)
        return nullptr;
    // Every slot starts as null; the loop then fills slot i from STORE_PRODUCTS[i], so the Java
    // side sees the table's order.
    jobjectArray ids = env->NewObjectArray(STORE_PRODUCT_COUNT, stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (JniHelper::checkException(env, "fetchProductIdArray") || ids == nullptr)
        return nullptr;
    for (int i = 0; i < STORE_PRODUCT_COUNT; ++i) {
        jstring id = JniHelper::newString(env, STORE_PRODUCTS[i].productId);
        env->SetObjectArrayElement(ids, i, id);
        // Released in each round, as the array holds its own reference and local references would
        // otherwise pile up until the method returns.
        env->DeleteLocalRef(id);
    }
    return ids;
}

JNIEXPORT void JNICALL Java_com_morvane_zelvo_MainActivity_onReceivedProducts(JNIEnv* env, jobject,
                                                                              jobject map) {
    // One method id serves every round of the loop. A null map gives a null id, which ends the
    // call before any product is asked for.
    jmethodID get = JniHelper::objectMethod(env, map, "get", "(Ljava/lang/Object;)Ljava/lang/Object;");
    if (get == nullptr)
        return;
    for (int i = 0; i < STORE_PRODUCT_COUNT; ++i) {
        eng::log("Java_com_morvane_zelvo_MainActivity_onReceivedProducts %d", i);
        const char* productId = STORE_PRODUCTS[i].productId;
        jstring key = JniHelper::newString(env, productId);
        jobject product = env->CallObjectMethod(map, get, key);
        env->DeleteLocalRef(key);
        // Two cases meet here: get threw, or the map gave nothing for the key. Either way only
        // this product is skipped, and the exception is cleared before the next round makes JNI
        // calls.
        if (JniHelper::checkException(env, "get") || product == nullptr) {
            eng::log("JNI: the store listed no product %s", productId);
            continue;
        }
        // Each of the three texts may be empty when its getter is missing, throws or returns null;
        // the log line is still written.
        const std::string price = JniHelper::callStringMethod(env, product, "getPrice");
        const std::string title = JniHelper::callStringMethod(env, product, "getTitle");
        const std::string description = JniHelper::callStringMethod(env, product, "getDescription");
        eng::log("procut: {%s, %s, %s, %s}", productId, title.c_str(), description.c_str(), price.c_str());
        env->DeleteLocalRef(product);
    }
}

JNIEXPORT void JNICALL Java_com_morvane_zelvo_MainActivity_didCompleteTransaction(JNIEnv* env, jobject,
                                                                                  jobject purchase) {
    // Both ids are read here, on the store's thread; the crediting runs on the main thread.
    jmethodID getSku = JniHelper::objectMethod(env, purchase, "getSku", "()Ljava/lang/String;");
    jmethodID getOrderId = JniHelper::objectMethod(env, purchase, "getOrderId", "()Ljava/lang/String;");
    // The method ids only serve this test, as callStringMethod looks the methods up again. Without
    // it, a missing method would look like an empty string and the purchase would be passed on.
    if (getSku == nullptr || getOrderId == nullptr) {
        eng::log("JNI: completed purchase without its ids; nothing credited");
        return;
    }
    const std::string sku = JniHelper::callStringMethod(env, purchase, "getSku");
    const std::string orderId = JniHelper::callStringMethod(env, purchase, "getOrderId");
    eng::log("IAP: purchase %s of %s completed", orderId.c_str(), sku.c_str());
    // Order id first, product id second: both are strings, so the compiler would not notice a
    // swap.
    IAPHandler::didCompleteTransaction(orderId, sku);
}

JNIEXPORT void JNICALL Java_com_morvane_zelvo_MainActivity_didFailedTransaction(JNIEnv* env, jobject,
                                                                                jobject purchase) {
    // Only the log line depends on this text, so a null purchase or a missing getSku merely leaves
    // the name empty.
    const std::string sku = JniHelper::callStringMethod(env, purchase, "getSku");
    eng::log("IAP: purchase of %s failed", sku.c_str());
}

JNIEXPORT void JNICALL Java_com_morvane_zelvo_MainActivity_cancelledTransaction(JNIEnv*, jobject) {
    eng::log("IAP: purchase cancelled");
}

JNIEXPORT jboolean JNICALL Java_com_morvane_zelvo_MainActivity_isPurchase(JNIEnv*, jobject) {
    // Java picks the calling thread, hence the any-thread form of the query.
    return DBHandler::m_instance.isPurchaseFromAnyThread() ? JNI_TRUE : JNI_FALSE;
}

} // extern "C"
