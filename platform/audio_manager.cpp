/*
 * Passes sound requests to the engine's audio player, reading the saved music switch at each call,
 * so a change takes effect at once. The playSE overload with a flag goes by that flag instead.
 */
#include "platform/audio_manager.h"

#include "engine/audio.h"
#include "engine/settings.h"

namespace {

bool isMusicOn() {
  return engine::Settings::getInstance().getBoolForKey("key_setting_is_play_music");
}

engine::SimpleAudio& audio() { return engine::SimpleAudio::getInstance(); }

}  // namespace

void AudioManager::playSE(char const* file) { playSE(isMusicOn(), file); }

void AudioManager::playSE(bool enabled, char const* file) {
  if (!enabled) return;
  audio().playEffect(file, false, 1.f, 0.f, 1.f);
}

void AudioManager::playBGM(char const* file) {
  if (!isMusicOn()) return;
  // A track already playing continues, even if file names another one.
  if (!audio().isBackgroundMusicPlaying()) audio().playBackgroundMusic(file, true);
}

void AudioManager::pauseBGM() {
  if (!isMusicOn()) return;
  audio().pauseBackgroundMusic();
}

void AudioManager::resumeBGM(char const* file) {
  if (!isMusicOn()) return;
  audio().resumeBackgroundMusic();
  // Covers the case where resuming left nothing playing: the track is started afresh.
  if (!audio().isBackgroundMusicPlaying()) audio().playBackgroundMusic(file, true);
}

void AudioManager::stopBGM() {
  if (!isMusicOn()) return;
  audio().stopBackgroundMusic(false);
}
