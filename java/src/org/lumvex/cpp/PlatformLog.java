package org.lumvex.cpp;

/** One log line per platform event, next to the engine's own lines on stderr. */
public final class PlatformLog {
  private PlatformLog() {}

  public static void line(String format, Object... args) {
    System.err.println("[platform] " + String.format(format, args));
    System.err.flush();
  }
}
