package com.morvane.zelvo.test;

// A purchase object from a store library that offers no order id.
public class PurchaseWithoutOrder {
    public String getSku() {
        return "com.zelvo.gem.tier20";
    }
}
