package com.quorvane.zarnet2;

import java.util.ArrayList;
import java.util.List;

/**
 * An older activity: no share dialog, no videos, and a notification method
 * with another signature. AppActivity is absent from this class path.
 */
public class LumvexMyActivity {
  private static final List<String> calls = new ArrayList<>();

  public static synchronized String[] takeCalls() {
    String[] out = calls.toArray(new String[0]);
    calls.clear();
    return out;
  }

  public static synchronized void showLocalNotification(String message, int delaySeconds) {
    calls.add("showLocalNotification/2");
  }

  public static synchronized void cancelLocalNotification(int id) {
    calls.add("cancelLocalNotification " + id);
  }
}
