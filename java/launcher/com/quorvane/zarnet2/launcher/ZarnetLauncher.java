package com.quorvane.zarnet2.launcher;

import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;

/**
 * java -jar zarnet.jar [zarnet's options]: starts the game as a phone does. The platform layer
 * lies under app/ in this jar, out of the system class loader's sight, and is loaded through an
 * application class loader of its own; its activity then loads libzarnet.so.
 */
public final class ZarnetLauncher {
  private static final String ACTIVITY = "com.quorvane.zarnet2.LumvexMyActivity";

  private ZarnetLauncher() {}

  public static void main(String[] args) throws Exception {
    URL jar = ZarnetLauncher.class.getProtectionDomain().getCodeSource().getLocation();
    URLClassLoader loader =
        new URLClassLoader(
            "zarnet-app",
            new URL[] {new URL("jar:" + jar + "!/app/")},
            ClassLoader.getPlatformClassLoader());
    Thread.currentThread().setContextClassLoader(loader);
    int code;
    try {
      Class<?> activityClass = Class.forName(ACTIVITY, true, loader);
      Object activity = activityClass.getConstructor().newInstance();
      code =
          (Integer) activityClass.getMethod("launch", String[].class).invoke(activity, (Object) args);
    } catch (InvocationTargetException e) {
      Throwable cause = e.getCause();
      if (!(cause instanceof UnsatisfiedLinkError)) throw e;
      System.err.println(
          "zarnet: cannot load libzarnet.so ("
              + cause.getMessage()
              + "); give its folder with -Djava.library.path=DIR");
      code = 1;
    }
    System.exit(code);
  }
}
