// The store's products in shop order and the gems each one credits. The gem shop maps its
// items to these indices, the store bridge hands the ids to the platform's store, and the
// player database credits a completed purchase by looking its id up here.
#pragma once

#include <string>

struct StoreProduct {
    const char* productId;
    int gems;
};

constexpr int STORE_PRODUCT_COUNT = 6;

constexpr StoreProduct STORE_PRODUCTS[STORE_PRODUCT_COUNT] = {
    {"com.zelvo.gem.tier1", 10},   {"com.zelvo.gem.tier5", 55},   {"com.zelvo.gem.tier10", 120},
    {"com.zelvo.gem.tier20", 260}, {"com.zelvo.gem.tier50", 680}, {"com.zelvo.gem.tier100", 1500},
};

// The gems of a product id (compared exactly), or -1 when the id is not one of ours.
inline int gemsForProduct(const std::string& productId) {
    for (const StoreProduct& p : STORE_PRODUCTS) {
        if (productId == p.productId)
            return p.gems;
    }
    return -1;
}
