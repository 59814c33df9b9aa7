// The desktop's store: a sandbox that accepts every purchase of a known product at once.
// Like a real store it answers from its own thread, through the same main-thread hand-off
// the Android activity uses (IAPHandler::didCompleteTransaction). Each request and its
// outcome is recorded in the platform log ("buy", then "purchaseCompleted" or
// "purchaseFailed" with the sandbox order id).
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SandboxStore {
  public:
    static SandboxStore& getInstance();
    ~SandboxStore();

    void buy(const std::string& productId);
    // Waits until the store has answered every request made so far (tests, shutdown).
    void waitForPendingPurchases();

  private:
    SandboxStore() = default;
    std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    int m_nextOrder = 1;
};
