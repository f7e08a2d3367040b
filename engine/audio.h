// The simple audio engine: one background-music track and short effects.
// SimpleAudio keeps the music state itself (playing, paused, volume) and sends
// sound to an AudioDevice: SDL2_mixer, a silent null device, or a recorder.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void playMusic(const std::string& fullPath, bool loop) = 0;
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual void setMusicVolume(float volume) = 0;
  // Whether a non-looping track is still sounding (null device: always true).
  virtual bool isMusicSounding() const = 0;
  virtual void playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                          float gain) = 0;
};

// Opens SDL2_mixer, or returns the null device when no audio device opens.
std::unique_ptr<AudioDevice> createDefaultAudioDevice();
std::unique_ptr<AudioDevice> createNullAudioDevice();

// Opens a device on a worker thread, so start-up does not wait for the sound
// system's device scan. Until it is open, calls leave only the music state they
// ask for (track, loop, volume, paused), which the device gets once open;
// effects played meanwhile are dropped.
class BackgroundAudioDevice : public AudioDevice {
 public:
  using Opener = std::function<std::unique_ptr<AudioDevice>()>;
  explicit BackgroundAudioDevice(Opener open = createDefaultAudioDevice);
  ~BackgroundAudioDevice() override;  // waits for the worker
  bool isOpen() const;
  void waitUntilOpen();

  void playMusic(const std::string& fullPath, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  void setMusicVolume(float volume) override;
  bool isMusicSounding() const override;
  void playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                  float gain) override;

 private:
  mutable std::mutex mutex_;
  std::condition_variable opened_;
  std::unique_ptr<AudioDevice> device_;  // set once open
  bool open_ = false;
  std::string track_;  // "" none or stopped
  bool loop_ = false;
  bool paused_ = false;
  bool volumeSet_ = false;
  float volume_ = 1.f;
  std::thread worker_;
};

// Records every call for tests.
class RecordingAudioDevice : public AudioDevice {
 public:
  struct Call {
    std::string op;  // "playMusic", "stopMusic", "pauseMusic", "resumeMusic",
                     // "setMusicVolume", "playEffect"
    std::string path;
    bool loop = false;
    float value = 0.f;  // volume for setMusicVolume
    float pitch = 1.f, pan = 0.f, gain = 1.f;
  };
  std::vector<Call> calls;
  void playMusic(const std::string& p, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  void setMusicVolume(float v) override;
  bool isMusicSounding() const override { return true; }
  void playEffect(const std::string& p, bool loop, float pitch, float pan, float gain) override;
};

class SimpleAudio {
 public:
  static SimpleAudio& getInstance();
  // Takes ownership; the state (playing, paused, volume) is kept.
  void setDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice* getDevice() const;

  // Paths are resolved through FileUtils; a missing file plays nothing
  // (and music is then not playing).
  void playBackgroundMusic(const char* file, bool loop = false);
  void stopBackgroundMusic(bool releaseData = false);
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  bool isBackgroundMusicPlaying() const;        // false while paused or stopped
  const std::string& currentMusic() const;      // "" when none was started
  void setBackgroundMusicVolume(float volume);  // clamped to 0..1
  float getBackgroundMusicVolume() const;
  unsigned playEffect(const char* file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                      float gain = 1.f);
  void reset();  // music stopped, volume 1 (tests)

  SimpleAudio(const SimpleAudio&) = delete;
  SimpleAudio& operator=(const SimpleAudio&) = delete;

 private:
  SimpleAudio();
  ~SimpleAudio();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
