// Analytics screen names through the platform layer.
#pragma once

class GoogleAnalyticsTracker {
 public:
  static void sendScreen(char const* name);
};
