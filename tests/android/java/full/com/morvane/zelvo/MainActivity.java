package com.morvane.zelvo;

import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;

// The game's activity as the bridge sees it, for the tests: every static method the native
// core calls records the call, and the native methods are the ones the real activity
// declares. Purchase objects come from com.morvane.zelvo.test.
public class MainActivity {
    static {
        System.loadLibrary("zelvo");
    }

    // Every call, in order, as text: "rateApp", "buy:<id>", "put:<key>=<value>",
    // "flurryEvent:<name>:<size>".
    public static final List<String> calls = Collections.synchronizedList(new ArrayList<String>());

    public static String[] takeCalls() {
        synchronized (calls) {
            String[] out = calls.toArray(new String[0]);
            calls.clear();
            return out;
        }
    }

    // A map that remembers the order of its puts.
    public static class RecordingMap extends HashMap<Object, Object> {
        @Override
        public Object put(Object key, Object value) {
            calls.add("put:" + key + "=" + value);
            return super.put(key, value);
        }
    }

    public static HashMap getNewHashMap() {
        return new RecordingMap();
    }

    public static void flurryEvent(String name, HashMap params) {
        calls.add("flurryEvent:" + name + ":" + params.size());
    }

    public static void rateApp() {
        calls.add("rateApp");
    }

    public static void showInterstitialAd() {
        calls.add("showInterstitialAd");
    }

    public static void sendMail() {
        calls.add("sendMail");
    }

    public static void buy(String productId) {
        calls.add("buy:" + productId);
    }

    public static native String[] fetchProductIdArray();
    public static native void onReceivedProducts(HashMap products);
    public static native void didCompleteTransaction(Object purchase);
    public static native void didFailedTransaction(Object purchase);
    public static native void cancelledTransaction();
    public static native boolean isPurchase();
}
