/*
 * Records each purchase request and, for a known product, starts a worker thread that reports the
 * completion. The mutex guards the order counter and the worker list. Finished threads stay in
 * that list until waitForPendingPurchases joins them.
 */
#include "platform/desktop/SandboxStore.h"

#include "base/Log.h"
#include "platform/IAPHandler.h"
#include "platform/StoreProducts.h"
#include "platform/desktop/PlatformLog.h"

SandboxStore& SandboxStore::getInstance() {
    static SandboxStore m_instance;
    return m_instance;
}

SandboxStore::~SandboxStore() {
    // Destroying a std::thread that is still joinable ends the process, so the workers are joined
    // first.
    waitForPendingPurchases();
}

void SandboxStore::buy(const std::string& productId) {
    Json::Value request(Json::objectValue);
    request["call"] = "buy";
    request["productId"] = productId;
    PlatformLog::append(request);

    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown product uses up a number too: if the first request fails as SANDBOX.1, the next
    // is SANDBOX.2.
    const std::string orderId = "SANDBOX." + std::to_string(m_nextOrder++);
    Json::Value outcome(Json::objectValue);
    outcome["orderId"] = orderId;
    outcome["productId"] = productId;
    if (gemsForProduct(productId) < 0) {
        // A real store knows only the products registered with it.
        outcome["call"] = "purchaseFailed";
        PlatformLog::append(outcome);
        eng::log("IAP: sandbox store has no product \"%s\"", productId.c_str());
        return;
    }
    outcome["call"] = "purchaseCompleted";
    PlatformLog::append(outcome);
    m_workers.emplace_back([orderId, productId] { IAPHandler::didCompleteTransaction(orderId, productId); });
}

void SandboxStore::waitForPendingPurchases() {
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The list is taken out under the lock and joined outside it, so a buy made meanwhile
        // isn't held up. Joined means handed to the main thread, not yet credited.
        workers.swap(m_workers);
    }
    for (std::thread& t : workers)
        t.join();
}
