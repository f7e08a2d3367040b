package org.lumvex.cpp;

import java.nio.charset.StandardCharsets;

/**
 * The desktop activity: analytics screen names are logged, and launch() starts the game as a
 * phone's activity does.
 */
public class AppActivity {
  public static void sendScreen(String name) {
    PlatformLog.line("analytics screen: %s", name);
  }

  /**
   * Loads the game library, whose JNI_OnLoad resolves this layer's classes through this class's
   * loader, calls its start hook with this activity, and lets the engine play on its own thread
   * with zarnet's command line. Returns zarnet's exit code.
   */
  public final int launch(String[] args) {
    System.loadLibrary("zarnet");
    nativeInit();
    byte[][] words = new byte[args.length][];
    for (int i = 0; i < args.length; ++i) words[i] = args[i].getBytes(StandardCharsets.UTF_8);
    return nativeRun(words);
  }

  private native void nativeInit();

  private static native int nativeRun(byte[][] args);
}
