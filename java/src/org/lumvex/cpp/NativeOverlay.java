package org.lumvex.cpp;

/** What the desktop host draws where a phone would show its own screens. */
public final class NativeOverlay {
  private NativeOverlay() {}

  /** The share sheet with the text to share and a close button. */
  public static native void showShare(String text);

  /** The rewarded video playing, with the seconds it lasts counting down. */
  public static native void showVideo(int seconds);
}
