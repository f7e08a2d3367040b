#include "engine/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {

namespace {

// Being silent, it can't tell when a track ends, so a one-shot track counts as sounding until
// SimpleAudio stops it.
class NullAudioDevice : public AudioDevice {
 public:
  void playMusic(const std::string&, bool) override {}
  void stopMusic() override {}
  void pauseMusic() override {}
  void resumeMusic() override {}
  void setMusicVolume(float) override {}
  bool isMusicSounding() const override { return true; }
  void playEffect(const std::string&, bool, float, float, float) override {}
};

class MixerAudioDevice : public AudioDevice {
 public:
  ~MixerAudioDevice() override {
    // Playback is halted before the chunks and music it reads are freed, and both are freed before
    // the mixer closes. The rest undoes createDefaultAudioDevice in reverse order.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
    if (music_) Mix_FreeMusic(music_);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void playMusic(const std::string& fullPath, bool loop) override {
    // The last track stays loaded, so stop / play of the same file costs nothing.
    if (!music_ || musicPath_ != fullPath) {
      Mix_HaltMusic();
      if (music_) Mix_FreeMusic(music_);
      music_ = Mix_LoadMUS(fullPath.c_str());
      // After a failed load the path is left empty and music_ null, so the next request for the
      // same file tries to load it again.
      musicPath_ = music_ ? fullPath : "";
      if (!music_) {
        log("AUDIO", "cannot load music %s: %s", fullPath.c_str(), Mix_GetError());
        return;
      }
    }
    // For music the count is the number of times to play, so 1 means once. Mix_PlayChannel below
    // counts extra repeats instead, so there 0 means once.
    Mix_PlayMusic(music_, loop ? -1 : 1);
  }
  void stopMusic() override { Mix_HaltMusic(); }
  void pauseMusic() override { Mix_PauseMusic(); }
  void resumeMusic() override { Mix_ResumeMusic(); }
  void setMusicVolume(float volume) override {
    // Adding 0.5 rounds to the nearest step, as the cast truncates: with a maximum of 128, volume
    // 0.7 gives 89.6, then 90.1, so 90 rather than 89.
    Mix_VolumeMusic(static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
  }
  bool isMusicSounding() const override { return Mix_PlayingMusic() != 0; }

  // SDL_mixer has no per-channel pitch; the effect plays at its own pitch.
  void playEffect(const std::string& fullPath, bool loop, float, float pan, float gain) override {
    Mix_Chunk* chunk = nullptr;
    auto it = chunks_.find(fullPath);
    if (it != chunks_.end()) {
      chunk = it->second;
    } else {
      chunk = Mix_LoadWAV(fullPath.c_str());
      if (!chunk) {
        log("AUDIO", "cannot load effect %s: %s", fullPath.c_str(), Mix_GetError());
        return;
      }
      // Only successful loads are cached, so a file that failed is tried again at its next play.
      chunks_[fullPath] = chunk;
    }
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    // With no free channel among those allocated, the effect is dropped and the ones already
    // sounding go on.
    if (channel < 0) return;
    Mix_Volume(channel, static_cast<int>(gain * MIX_MAX_VOLUME + 0.5f));
    // Panning sticks to the channel, so it is set on every play.
    auto left = static_cast<Uint8>(pan > 0.f ? 255.f * (1.f - pan) : 255.f);
    // Panning only lowers the far side: pan 0.5 gives left 127 and right 255, pan -1 gives left
    // 255 and right 0. Pan must lie in -1..1 or the cast to Uint8 goes out of range; SimpleAudio
    // clamps it.
    auto right = static_cast<Uint8>(pan < 0.f ? 255.f * (1.f + pan) : 255.f);
    Mix_SetPanning(channel, left, right);
  }

 private:
  Mix_Music* music_ = nullptr;
  std::string musicPath_;
  // Owned here and kept until the device is destroyed; the key is the full path.
  std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace

std::unique_ptr<AudioDevice> createNullAudioDevice() { return std::make_unique<NullAudioDevice>(); }

// Each failure undoes the steps that had succeeded and falls back to the silent device, so the
// caller gets a usable device either way.
std::unique_ptr<AudioDevice> createDefaultAudioDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return createNullAudioDevice();
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return createNullAudioDevice();
  }
  Mix_AllocateChannels(16);
  return std::make_unique<MixerAudioDevice>();
}

BackgroundAudioDevice::BackgroundAudioDevice(Opener open) {
  worker_ = std::thread([this, open = std::move(open)] {
    // Opening runs without the mutex, so callers can go on recording their wishes during a slow
    // open.
    std::unique_ptr<AudioDevice> device = open ? open() : nullptr;
    if (!device) device = createNullAudioDevice();
    // Held from the replay until open_ is set, so a call from another thread is either recorded
    // before the replay or forwarded after it, and none is lost between.
    std::lock_guard<std::mutex> lock(mutex_);
    // Volume goes first so the track starts at the wanted level. If none was asked for, the device
    // keeps its own default.
    if (volumeSet_) device->setMusicVolume(volume_);
    if (!track_.empty()) {
      device->playMusic(track_, loop_);
      if (paused_) device->pauseMusic();
    }
    device_ = std::move(device);
    open_ = true;
    opened_.notify_all();
    // SDL keeps per-thread data (its error text) for threads it did not
    // start until told they are done.
    SDL_TLSCleanup();
  });
}

BackgroundAudioDevice::~BackgroundAudioDevice() {
  // The worker uses this object's members, so they must outlive it; destruction waits for an
  // opening still under way.
  if (worker_.joinable()) worker_.join();
}

bool BackgroundAudioDevice::isOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

void BackgroundAudioDevice::waitUntilOpen() {
  std::unique_lock<std::mutex> lock(mutex_);
  opened_.wait(lock, [this] { return open_; });
}

void BackgroundAudioDevice::playMusic(const std::string& fullPath, bool loop) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_) return device_->playMusic(fullPath, loop);
  track_ = fullPath;
  loop_ = loop;
  paused_ = false;
}

void BackgroundAudioDevice::stopMusic() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_) return device_->stopMusic();
  track_.clear();
  paused_ = false;
}

void BackgroundAudioDevice::pauseMusic() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_) return device_->pauseMusic();
  // A pause with no track waiting is ignored, so it can't hold back a track asked for later.
  paused_ = !track_.empty();
}

void BackgroundAudioDevice::resumeMusic() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_) return device_->resumeMusic();
  paused_ = false;
}

void BackgroundAudioDevice::setMusicVolume(float volume) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_) return device_->setMusicVolume(volume);
  volumeSet_ = true;
  volume_ = volume;
}

bool BackgroundAudioDevice::isMusicSounding() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !open_ || device_->isMusicSounding();  // a track asked for is sounding soon
}

void BackgroundAudioDevice::playEffect(const std::string& fullPath, bool loop, float pitch,
                                       float pan, float gain) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_) device_->playEffect(fullPath, loop, pitch, pan, gain);
}

// Each recorder method fills in only the fields its call has; the others keep the defaults of
// Call.
void RecordingAudioDevice::playMusic(const std::string& p, bool loop) {
  Call c;
  c.op = "playMusic";
  c.path = p;
  c.loop = loop;
  calls.push_back(c);
}
void RecordingAudioDevice::stopMusic() {
  Call c;
  c.op = "stopMusic";
  calls.push_back(c);
}
void RecordingAudioDevice::pauseMusic() {
  Call c;
  c.op = "pauseMusic";
  calls.push_back(c);
}
void RecordingAudioDevice::resumeMusic() {
  Call c;
  c.op = "resumeMusic";
  calls.push_back(c);
}
void RecordingAudioDevice::setMusicVolume(float v) {
  Call c;
  c.op = "setMusicVolume";
  c.value = v;
  calls.push_back(c);
}
void RecordingAudioDevice::playEffect(const std::string& p, bool loop, float pitch, float pan,
                                      float gain) {
  Call c;
  c.op = "playEffect";
  c.path = p;
  c.loop = loop;
  c.pitch = pitch;
  c.pan = pan;
  c.gain = gain;
  calls.push_back(c);
}

struct SimpleAudio::Impl {
  std::unique_ptr<AudioDevice> device;
  std::string current;
  bool playing = false;
  bool paused = false;
  bool loop = false;
  float volume = 1.f;
  unsigned nextEffectId = 0;

  // The default device is opened at first use, so a device set before then keeps the real one from
  // being opened.
  AudioDevice& dev() {
    if (!device) device = createDefaultAudioDevice();
    return *device;
  }
};

SimpleAudio& SimpleAudio::getInstance() {
  static SimpleAudio instance;
  return instance;
}

SimpleAudio::SimpleAudio() : impl_(std::make_unique<Impl>()) {}
SimpleAudio::~SimpleAudio() = default;

void SimpleAudio::setDevice(std::unique_ptr<AudioDevice> device) {
  // Null becomes the silent device; left null, dev() would open the default one.
  impl_->device = device ? std::move(device) : createNullAudioDevice();
}

// Opens the default device if there is none yet. The pointer is valid until setDevice replaces the
// device.
AudioDevice* SimpleAudio::getDevice() const { return &impl_->dev(); }

void SimpleAudio::playBackgroundMusic(const char* file, bool loop) {
  std::string full = file ? FileUtils::getInstance().fullPathForFilename(file) : "";
  if (full.empty()) {
    // A null or empty name is a plain request for silence and isn't reported; a name that can't be
    // resolved is. Both stop the current track.
    if (file && *file) FileUtils::getInstance().reportMissing(file, "music");
    if (impl_->playing) impl_->dev().stopMusic();
    impl_->playing = impl_->paused = false;
    impl_->current.clear();
    return;
  }
  impl_->dev().playMusic(full, loop);
  // Keeps the name as the caller gave it, not the resolved path.
  impl_->current = file;
  impl_->playing = true;
  impl_->paused = false;
  impl_->loop = loop;
}

void SimpleAudio::stopBackgroundMusic(bool releaseData) {
  if (impl_->playing) impl_->dev().stopMusic();
  impl_->playing = impl_->paused = false;
  // Without releaseData, currentMusic() still names the stopped track.
  if (releaseData) impl_->current.clear();
}

void SimpleAudio::pauseBackgroundMusic() {
  // The device sees a pause only when music is playing and not yet paused, so repeated calls reach
  // it once.
  if (!impl_->playing || impl_->paused) return;
  impl_->dev().pauseMusic();
  impl_->paused = true;
}

void SimpleAudio::resumeBackgroundMusic() {
  if (!impl_->playing || !impl_->paused) return;
  impl_->dev().resumeMusic();
  impl_->paused = false;
}

bool SimpleAudio::isBackgroundMusicPlaying() const {
  // playing stays true after a one-shot track runs out, so the device is asked below; a looping
  // track needs no such check.
  if (!impl_->playing || impl_->paused) return false;
  // A track played once ends by itself.
  return impl_->loop || impl_->dev().isMusicSounding();
}

const std::string& SimpleAudio::currentMusic() const { return impl_->current; }

void SimpleAudio::setBackgroundMusicVolume(float volume) {
  impl_->volume = std::clamp(volume, 0.f, 1.f);
  impl_->dev().setMusicVolume(impl_->volume);
}

float SimpleAudio::getBackgroundMusicVolume() const { return impl_->volume; }

unsigned SimpleAudio::playEffect(const char* file, bool loop, float pitch, float pan, float gain) {
  // The remembered lookup, not a copy: an effect at every tap allocates nothing.
  static const std::string kNone;
  const std::string& full = file ? FileUtils::getInstance().resolvedPath(file) : kNone;
  if (full.empty()) {
    if (file && *file) FileUtils::getInstance().reportMissing(file, "sound");
    return 0;
  }
  impl_->dev().playEffect(full, loop, pitch, std::clamp(pan, -1.f, 1.f),
                          std::clamp(gain, 0.f, 1.f));
  // Ids start at 1, leaving 0 for a file that wasn't found. The device reports nothing back, so an
  // id doesn't prove that the effect sounded.
  return ++impl_->nextEffectId;
}

void SimpleAudio::reset() {
  // Uses the device directly, not dev(), so a reset never opens one.
  if (impl_->device && impl_->playing) impl_->device->stopMusic();
  impl_->playing = impl_->paused = impl_->loop = false;
  impl_->current.clear();
  impl_->volume = 1.f;
}

}  // namespace engine
