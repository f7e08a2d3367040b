package org.lumvex.cpp;

/** The game's settings store, written from the platform layer's own threads. */
public final class NativeSettings {
  private NativeSettings() {}

  public static native void setBool(String key, boolean value);

  public static native void setInt(String key, int value);

  public static native void setString(String key, String value);

  public static native boolean getBool(String key);
}
