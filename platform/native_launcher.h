// Share dialog and rewarded video through the platform layer.
#pragma once

class NativeLauncher {
 public:
  static void openTweetDialog(char const* text, char const* url, bool flag);
  static void requestRewardedVideo();
  static void playingVideoAd();
};
