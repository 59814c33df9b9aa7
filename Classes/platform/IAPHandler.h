// The store bridge: starts a purchase with the platform's store and credits a completed
// one. The platform reports completed purchases on its own thread; the crediting is handed
// over to the engine's main thread, so the player database is only touched there.
// testBuy is the platform's (the desktop sandbox store in platform/desktop, the Android
// activity in android/); the hand-off is shared by both.
#pragma once

#include <string>

class IAPHandler {
  public:
    static IAPHandler m_instance;

    // Called once at start-up; the store needs nothing prepared.
    void init() {}
    // Opens the platform's purchase of productId (one of the store products).
    void testBuy(const std::string& productId);

    // A purchase the store reports as completed, from any thread: the gems are credited
    // (DBHandler::updateForCharge) at the start of the engine's next frame.
    static void didCompleteTransaction(const std::string& orderId, const std::string& productId);
};
