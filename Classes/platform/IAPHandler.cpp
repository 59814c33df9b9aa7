/*
 * Carries a completed purchase from the reporting thread to the main thread, where the player
 * database credits it.
 */
#include "platform/IAPHandler.h"

#include "base/Log.h"
#include "database/DBHandler.h"
#include "director/Director.h"
#include "director/Scheduler.h"

IAPHandler IAPHandler::m_instance;

void IAPHandler::didCompleteTransaction(const std::string& orderId, const std::string& productId) {
    // The ids are captured by value, because the caller's strings may be gone when the queued
    // function runs.
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread([orderId, productId] {
        if (!DBHandler::m_instance.updateForCharge(orderId, productId)) {
            eng::log("IAP: purchase %s of \"%s\" could not be stored", orderId.c_str(), productId.c_str());
        }
    });
}
