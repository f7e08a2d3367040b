package org.lumvex.cpp;

/** Desktop stand-in for the activity's analytics: screen names are logged. */
public class AppActivity {
  public static void sendScreen(String name) {
    PlatformLog.line("analytics screen: %s", name);
  }
}
