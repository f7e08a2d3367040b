package org.lumvex.cpp;

/**
 * One log line per platform event, next to the engine's own lines on stderr. Formats %s, %d, %b
 * and %% by hand: java.util.Formatter would load a hundred classes at start for one line.
 */
public final class PlatformLog {
  private PlatformLog() {}

  public static void line(String format, Object... args) {
    System.err.println(format(format, args));
    System.err.flush();
  }

  static String format(String format, Object... args) {
    StringBuilder out = new StringBuilder("[platform] ");
    int next = 0;
    for (int i = 0; i < format.length(); ++i) {
      char c = format.charAt(i);
      if (c != '%' || i + 1 == format.length()) {
        out.append(c);
        continue;
      }
      char kind = format.charAt(++i);
      if (kind == '%') {
        out.append('%');
      } else if (kind == 'b') {
        Object arg = next < args.length ? args[next++] : null;
        out.append(arg == null ? "false" : arg instanceof Boolean ? arg.toString() : "true");
      } else {
        out.append(String.valueOf(next < args.length ? args[next++] : null));
      }
    }
    return out.toString();
  }
}
