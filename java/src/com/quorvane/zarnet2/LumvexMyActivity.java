package com.quorvane.zarnet2;

import java.io.File;
import java.util.HashMap;
import java.util.Map;
import java.util.Timer;
import java.util.TimerTask;
import java.util.concurrent.TimeUnit;
import org.lumvex.cpp.AppActivity;
import org.lumvex.cpp.NativeOverlay;
import org.lumvex.cpp.NativeSettings;
import org.lumvex.cpp.PlatformLog;

/**
 * Desktop platform layer: local notifications through notify-send, a share
 * sheet and a pretend rewarded video that reports through the settings store
 * like the real ad service does. The host draws the sheet and the video.
 */
public class LumvexMyActivity extends AppActivity {
  static final String KEY_LOADED = "key_is_loaded_play_movie_ad";
  static final String KEY_GET_COIN = "key_is_get_coin_movie_ad";
  // About 2 s to load and 5 s to watch, as with a real ad; tests shorten them.
  static final long VIDEO_LOAD_MS = Long.getLong("zarnet.videoLoadMs", 2000);
  static final long VIDEO_PLAY_MS = Long.getLong("zarnet.videoPlayMs", 5000);

  // One daemon thread, made on first use. A java.util.Timer and anonymous
  // classes rather than an executor and lambdas: those load a few hundred
  // classes (java.util.concurrent, java.lang.invoke), a large share of the
  // layer's start.
  private static final class Clock {
    static final Timer INSTANCE = new Timer("zarnet-platform", true);
  }

  // A task that fails is logged: an exception would end the timer's thread.
  private abstract static class Task extends TimerTask {
    abstract void work();

    @Override
    public final void run() {
      try {
        work();
      } catch (RuntimeException e) {
        PlatformLog.line("platform task failed: %s", e);
      }
    }
  }

  private static final Map<Integer, TimerTask> pending = new HashMap<>();
  private static boolean videoLoading;
  private static boolean videoPlaying;

  public static void showLocalNotification(String message, int delaySeconds, int id) {
    String text = message == null ? "" : message;
    long delay = Math.max(0, delaySeconds);
    PlatformLog.line("notification %d in %d s: %s", id, delay, text);
    synchronized (pending) {
      TimerTask previous = pending.remove(id);
      if (previous != null) previous.cancel();
      TimerTask task =
          new Task() {
            @Override
            void work() {
              synchronized (pending) {
                if (pending.get(id) == this) pending.remove(id);
              }
              // notify-send may take a while; the timer stays free for the videos.
              Thread t =
                  new Thread(
                      new Runnable() {
                        @Override
                        public void run() {
                          deliver(id, text);
                        }
                      },
                      "zarnet-notify");
              t.setDaemon(true);
              t.start();
            }
          };
      pending.put(id, task);
      Clock.INSTANCE.schedule(task, TimeUnit.SECONDS.toMillis(delay));
    }
  }

  public static void cancelLocalNotification(int id) {
    synchronized (pending) {
      TimerTask f = pending.remove(id);
      if (f != null) f.cancel();
      PlatformLog.line("notification %d cancelled%s", id, f == null ? " (none pending)" : "");
    }
  }

  public static void tweet(String text, String url, boolean flag) {
    PlatformLog.line("share dialog: %s (url %s, %b)", text, url, flag);
    String shown = text == null ? "" : text;
    if (url != null && !url.isEmpty()) shown = shown + "\n" + url;
    try {
      NativeOverlay.showShare(shown);
    } catch (UnsatisfiedLinkError e) {
      PlatformLog.line("share sheet unavailable: %s", e);
    }
  }

  public static void requestRewardedVideo() {
    synchronized (LumvexMyActivity.class) {
      if (videoLoading || videoPlaying || getBool(KEY_LOADED)) return;
      videoLoading = true;
    }
    PlatformLog.line("rewarded video: loading");
    Clock.INSTANCE.schedule(
        new Task() {
          @Override
          void work() {
            synchronized (LumvexMyActivity.class) {
              videoLoading = false;
            }
            setBool(KEY_LOADED, true);
            PlatformLog.line("rewarded video: loaded");
          }
        },
        VIDEO_LOAD_MS);
  }

  public static void playingVideoAd() {
    synchronized (LumvexMyActivity.class) {
      if (videoPlaying) return;
      if (!getBool(KEY_LOADED)) {
        PlatformLog.line("rewarded video: none loaded");
        return;
      }
      videoPlaying = true;
    }
    PlatformLog.line("rewarded video: playing");
    try {
      NativeOverlay.showVideo((int) ((VIDEO_PLAY_MS + 999) / 1000));
    } catch (UnsatisfiedLinkError e) {
      PlatformLog.line("video overlay unavailable: %s", e);
    }
    Clock.INSTANCE.schedule(
        new Task() {
          @Override
          void work() {
            // The reward first: the game reads the loss of the video without a
            // reward as a video that went away.
            setBool(KEY_GET_COIN, true);
            setBool(KEY_LOADED, false);
            synchronized (LumvexMyActivity.class) {
              videoPlaying = false;
            }
            PlatformLog.line("rewarded video: watched to the end");
          }
        },
        VIDEO_PLAY_MS);
  }

  private static void deliver(int id, String text) {
    PlatformLog.line("notification %d shown: %s", id, text);
    File notifySend = findOnPath("notify-send");
    if (notifySend == null) return;
    try {
      // An argument list, never a shell: the text cannot become a command or an option.
      Process p =
          new ProcessBuilder(notifySend.getPath(), "--app-name=Zarnet", "--", "Zarnet", text)
              .redirectErrorStream(true)
              .redirectOutput(ProcessBuilder.Redirect.DISCARD)
              .start();
      p.waitFor(10, TimeUnit.SECONDS);
    } catch (Exception e) {
      PlatformLog.line("notify-send failed: %s", e);
    }
  }

  private static File findOnPath(String name) {
    String path = System.getenv("PATH");
    if (path == null) return null;
    for (String dir : path.split(File.pathSeparator)) {
      if (dir.isEmpty()) continue;
      File f = new File(dir, name);
      if (f.isFile() && f.canExecute()) return f;
    }
    return null;
  }

  // Without the engine's natives (a stray JVM) the layer still runs, unheard.
  private static void setBool(String key, boolean value) {
    try {
      NativeSettings.setBool(key, value);
    } catch (UnsatisfiedLinkError e) {
      PlatformLog.line("settings unavailable: %s = %b not stored", key, value);
    }
  }

  private static boolean getBool(String key) {
    try {
      return NativeSettings.getBool(key);
    } catch (UnsatisfiedLinkError e) {
      return false;
    }
  }
}
