package com.morvane.zelvo.test;

import com.morvane.zelvo.MainActivity;

import java.util.ArrayList;
import java.util.List;

// Java threads that report completed purchases to the native core while the native main
// thread keeps running frames, as the store's billing thread does.
public class StoreThreads {
    private static final List<Thread> threads = new ArrayList<>();

    public static synchronized void start(final String sku, int threadCount, final int perThread) {
        for (int t = 0; t < threadCount; ++t) {
            final int index = t;
            Thread thread = new Thread(() -> {
                for (int i = 0; i < perThread; ++i) {
                    MainActivity.didCompleteTransaction(new Purchase(sku, "GPA." + index + "." + i));
                }
            });
            threads.add(thread);
            thread.start();
        }
    }

    public static synchronized boolean allDone() {
        for (Thread t : threads) {
            if (t.isAlive()) return false;
        }
        return true;
    }

    public static synchronized void join() throws InterruptedException {
        for (Thread t : threads) t.join();
        threads.clear();
    }
}
