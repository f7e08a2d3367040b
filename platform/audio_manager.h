// Every game sound goes through here, so the music switch
// ("key_setting_is_play_music") is honoured in one place.
#pragma once

class AudioManager {
 public:
  static void playSE(char const* file);
  static void playSE(bool enabled, char const* file);
  static void playBGM(char const* file);
  static void pauseBGM();
  static void resumeBGM(char const* file);
  static void stopBGM();
};
