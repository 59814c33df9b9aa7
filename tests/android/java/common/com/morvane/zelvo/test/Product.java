package com.morvane.zelvo.test;

// One product of the store's list, as the activity passes it to onReceivedProducts.
public class Product {
    private final String title;
    private final String description;
    private final String price;

    public Product(String title, String description, String price) {
        this.title = title;
        this.description = description;
        this.price = price;
    }

    public String getTitle() {
        return title;
    }

    public String getDescription() {
        return description;
    }

    public String getPrice() {
        return price;
    }
}
