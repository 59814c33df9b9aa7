// The desktop's purchases go to the sandbox store.
#include "platform/IAPHandler.h"

#include "platform/desktop/SandboxStore.h"

void IAPHandler::testBuy(const std::string& productId) {
    SandboxStore::getInstance().buy(productId);
}
