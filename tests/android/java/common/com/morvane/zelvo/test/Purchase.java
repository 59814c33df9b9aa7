package com.morvane.zelvo.test;

// A completed purchase as the store hands it to the activity.
public class Purchase {
    private final String sku;
    private final String orderId;

    public Purchase(String sku, String orderId) {
        this.sku = sku;
        this.orderId = orderId;
    }

    public String getSku() {
        return sku;
    }

    public String getOrderId() {
        return orderId;
    }
}
