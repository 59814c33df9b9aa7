// Told by the buy dialog when the "Plus 5 Moves" booster has been paid for.
#pragma once

class BuyItemListener {
public:
    virtual ~BuyItemListener() = default;
    virtual void onBuyItemConfirmCallback() = 0;
};
