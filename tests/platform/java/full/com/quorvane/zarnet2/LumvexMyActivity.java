package com.quorvane.zarnet2;

import java.util.ArrayList;
import java.util.List;

/** Record-only double of the activity: every call becomes one line. */
public class LumvexMyActivity {
  private static final List<String> calls = new ArrayList<>();

  private static synchronized void record(String line) {
    calls.add(line);
  }

  private static String show(String s) {
    return s == null ? "<null>" : "\"" + s + "\"";
  }

  public static synchronized String[] takeCalls() {
    String[] out = calls.toArray(new String[0]);
    calls.clear();
    return out;
  }

  public static void showLocalNotification(String message, int delaySeconds, int id) {
    record("showLocalNotification " + show(message) + " " + delaySeconds + " " + id);
  }

  public static void cancelLocalNotification(int id) {
    record("cancelLocalNotification " + id);
  }

  public static void tweet(String text, String url, boolean flag) {
    record("tweet " + show(text) + " " + show(url) + " " + flag);
  }

  public static void requestRewardedVideo() {
    record("requestRewardedVideo");
  }

  // Throws, as a failing ad service would: the bridge must not leave it pending.
  public static void playingVideoAd() {
    record("playingVideoAd");
    throw new IllegalStateException("the platform layer failed");
  }
}
