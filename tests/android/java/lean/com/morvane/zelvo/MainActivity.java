package com.morvane.zelvo;

import java.util.HashMap;

// An activity that lacks every method the native core may call (an older or stripped
// build of the Java side): the core must skip each call with a log line.
public class MainActivity {
    static {
        System.loadLibrary("zelvo");
    }

    // Deliberately of the wrong signature: a lookup by the exact signature must miss it.
    public static void buy(int productIndex) {}

    public static native String[] fetchProductIdArray();
    public static native void onReceivedProducts(HashMap products);
    public static native void didCompleteTransaction(Object purchase);
    public static native void didFailedTransaction(Object purchase);
    public static native void cancelledTransaction();
    public static native boolean isPurchase();
}
