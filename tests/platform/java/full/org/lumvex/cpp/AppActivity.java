package org.lumvex.cpp;

import java.util.ArrayList;
import java.util.List;

/** Record-only double of the analytics side of the activity. */
public class AppActivity {
  private static final List<String> calls = new ArrayList<>();

  public static synchronized String[] takeCalls() {
    String[] out = calls.toArray(new String[0]);
    calls.clear();
    return out;
  }

  public static synchronized void sendScreen(String name) {
    calls.add("sendScreen " + (name == null ? "<null>" : "\"" + name + "\""));
  }
}
