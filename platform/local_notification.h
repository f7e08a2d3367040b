// Local notifications through the platform layer (static JNI calls).
#pragma once

#include <string>

class LocalNotification {
 public:
  static void show(std::string message, int delaySeconds, int id);
  static void cancel(int id);
};
