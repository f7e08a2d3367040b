/*
 * Checks the audio front end against a recording device that logs each call, so a test can compare
 * the state the game sees with the calls that reached the device. The fixture writes small sound
 * files to a temporary folder, points the file lookup there and puts a fresh recorder into the
 * shared audio object. Later tests swap in other devices: one that reports silence, the real
 * mixer, and one that opens on a worker thread. As the audio object is a singleton, each test
 * starts from a reset and ends by resetting it and taking its recorder out.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "engine/files.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::RecordingAudioDevice;
using engine::SimpleAudio;

// A short silent 16-bit mono WAV: enough for SDL_mixer to load and play.
void writeWav(const std::string& path) {
  // 2205 samples at 22050 per second last a tenth of a second; at two bytes each they make 4410
  // bytes of data.
  const std::uint32_t rate = 22050, samples = 2205;
  std::vector<char> data(samples * 2, 0);
  std::ofstream out(path, std::ios::binary);
  // Both helpers write the number as it lies in memory, so the header has the little-endian order
  // WAV wants when the host is little-endian.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own eight-byte head: 4 bytes for WAVE, 24 for the format chunk
  // and 8 for the data head make 36, so 4446 in all here.
  u32(36 + std::uint32_t(data.size()));
  out.write("WAVEfmt ", 8);
  // The format chunk holds 16 bytes, in fixed order: PCM, one channel, sample rate, bytes per
  // second, bytes per frame, bits per sample. The rate times two follows from mono 16-bit samples.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(std::uint32_t(data.size()));
  out.write(data.data(), std::streamsize(data.size()));
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeWav(dir_.file("bgm_a.wav"));
    writeWav(dir_.file("bgm_b.wav"));
    std::filesystem::create_directories(dir_.path() / "se");
    writeWav(dir_.file("se/click.wav"));
    engine::FileUtils::getInstance().setAssetRoot(dir_.path().string());
    // With no search paths left over, a name such as se/click.wav resolves straight under the
    // temporary folder.
    engine::FileUtils::getInstance().setSearchPaths({});
    auto device = std::make_unique<RecordingAudioDevice>();
    // Taken before the move below, which empties the unique_ptr.
    rec_ = device.get();
    // Resetting before the recorder goes in keeps the clean-up of earlier state out of its log, so
    // tests can count calls from zero.
    audio().reset();
    audio().setDevice(std::move(device));
  }
  void TearDown() override {
    audio().reset();
    audio().setDevice(engine::createNullAudioDevice());
  }
  SimpleAudio& audio() { return SimpleAudio::getInstance(); }
  // Keeps only the operation names, in call order; paths, loops and levels are checked on the
  // entries themselves.
  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    for (const auto& c : rec_->calls) out.push_back(c.op);
    return out;
  }

  testing_support::TempDir dir_;
  // Borrowed: the audio object owns the recorder, so this must not be read once a test has set
  // another device.
  RecordingAudioDevice* rec_ = nullptr;
};

TEST_F(AudioTest, MusicStateFollowsPlayPauseResumeStop) {
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(audio().currentMusic(), "");

  audio().playBackgroundMusic("bgm_a.wav", true);
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(audio().currentMusic(), "bgm_a.wav");
  // An assertion that ends the test, since indexing an empty log below would be undefined.
  ASSERT_EQ(rec_->calls.size(), 1u);
  EXPECT_EQ(rec_->calls[0].path, dir_.file("bgm_a.wav")) << "resolved through FileUtils";
  EXPECT_TRUE(rec_->calls[0].loop);

  audio().pauseBackgroundMusic();
  audio().pauseBackgroundMusic();  // already paused: nothing more reaches the device
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  audio().resumeBackgroundMusic();
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());

  audio().stopBackgroundMusic();
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(audio().currentMusic(), "bgm_a.wav") << "stop keeps the track loaded";
  audio().resumeBackgroundMusic();  // a stopped track does not resume
  audio().pauseBackgroundMusic();   // nor pause
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());

  audio().playBackgroundMusic("bgm_b.wav", false);
  EXPECT_EQ(audio().currentMusic(), "bgm_b.wav");
  // Eight requests were made but five calls arrive: the second pause, and the resume and pause
  // after the stop, change nothing and are swallowed.
  EXPECT_EQ(ops(), (std::vector<std::string>{"playMusic", "pauseMusic", "resumeMusic", "stopMusic",
                                             "playMusic"}));
}

// A missing track still ends the one before it: the device gets a stop, no second play, and the
// current name becomes empty. For effects, id 0 means nothing was played.
TEST_F(AudioTest, MissingFilesPlayNothing) {
  audio().playBackgroundMusic("bgm_a.wav", true);
  audio().playBackgroundMusic("bgm/absent.mp3", true);
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(audio().currentMusic(), "");
  EXPECT_EQ(audio().playEffect("se/absent.mp3"), 0u);
  EXPECT_EQ(ops(), (std::vector<std::string>{"playMusic", "stopMusic"}));
}

TEST_F(AudioTest, EffectsCarryLoopPitchPanAndGainWithinRange) {
  unsigned first = audio().playEffect("se/click.wav");
  unsigned second = audio().playEffect("se/click.wav", true, 1.5f, -0.25f, 0.5f);
  // Out of range on purpose: pan 3 must arrive as 1 and gain -1 as 0.
  audio().playEffect("se/click.wav", false, 1.f, 3.f, -1.f);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  ASSERT_EQ(rec_->calls.size(), 3u);
  const auto& plain = rec_->calls[0];
  EXPECT_EQ(plain.path, dir_.file("se/click.wav"));
  EXPECT_FALSE(plain.loop);
  EXPECT_FLOAT_EQ(plain.pitch, 1.f);
  EXPECT_FLOAT_EQ(plain.pan, 0.f);
  EXPECT_FLOAT_EQ(plain.gain, 1.f);
  const auto& shaped = rec_->calls[1];
  EXPECT_TRUE(shaped.loop);
  EXPECT_FLOAT_EQ(shaped.pitch, 1.5f);
  EXPECT_FLOAT_EQ(shaped.pan, -0.25f);
  EXPECT_FLOAT_EQ(shaped.gain, 0.5f);
  EXPECT_FLOAT_EQ(rec_->calls[2].pan, 1.f);
  EXPECT_FLOAT_EQ(rec_->calls[2].gain, 0.f);
  EXPECT_FALSE(audio().isBackgroundMusicPlaying()) << "effects are not music";
}

// Levels are held to 0 to 1 before they are stored and sent, so 1.7 becomes 1 and -0.5 becomes 0
// in both places. A reset brings back full volume.
TEST_F(AudioTest, VolumeIsClampedAndForwarded) {
  audio().setBackgroundMusicVolume(0.25f);
  EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.25f);
  audio().setBackgroundMusicVolume(1.7f);
  EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 1.f);
  audio().setBackgroundMusicVolume(-0.5f);
  EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.f);
  ASSERT_EQ(rec_->calls.size(), 3u);
  EXPECT_FLOAT_EQ(rec_->calls[0].value, 0.25f);
  EXPECT_FLOAT_EQ(rec_->calls[1].value, 1.f);
  EXPECT_FLOAT_EQ(rec_->calls[2].value, 0.f);
  audio().reset();
  EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 1.f);
}

TEST_F(AudioTest, ATrackPlayedOnceStopsPlayingWhenTheDeviceFinishesIt) {
  // Stands for a device whose track has run out: a one-shot track then counts as over, while a
  // looping one is not judged by this answer.
  struct Finished : RecordingAudioDevice {
    bool isMusicSounding() const override { return false; }
  };
  audio().setDevice(std::make_unique<Finished>());
  audio().playBackgroundMusic("bgm_a.wav", false);
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  audio().playBackgroundMusic("bgm_a.wav", true);
  EXPECT_TRUE(audio().isBackgroundMusicPlaying()) << "a looping track never ends";
}

TEST_F(AudioTest, ChangingTheDeviceKeepsTheMusicState) {
  audio().playBackgroundMusic("bgm_a.wav", true);
  audio().pauseBackgroundMusic();
  audio().setBackgroundMusicVolume(0.5f);
  auto next = std::make_unique<RecordingAudioDevice>();
  RecordingAudioDevice* nextRec = next.get();
  audio().setDevice(std::move(next));
  EXPECT_EQ(audio().currentMusic(), "bgm_a.wav");
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.5f);
  // The swap itself sends nothing to the new device, neither track nor volume; the later resume is
  // the first call it sees.
  EXPECT_TRUE(nextRec->calls.empty());
  audio().resumeBackgroundMusic();
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
  ASSERT_EQ(nextRec->calls.size(), 1u);
  EXPECT_EQ(nextRec->calls[0].op, "resumeMusic");
}

// The real devices: SDL_mixer on the dummy driver of the test environment,
// and the silent fallback when no driver opens.
TEST_F(AudioTest, DefaultDevicePlaysRealFilesOrFallsBackSilently) {
  for (const char* driver : {"dummy", "no-such-driver"}) {
    SCOPED_TRACE(driver);
    // Must be set before the device is created, because SDL picks its driver from the environment
    // when audio is opened.
    setenv("SDL_AUDIODRIVER", driver, 1);
    audio().setDevice(engine::createDefaultAudioDevice());
    audio().playBackgroundMusic("bgm_a.wav", true);
    audio().setBackgroundMusicVolume(0.5f);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().resumeBackgroundMusic();
    EXPECT_NE(audio().playEffect("se/click.wav", false, 1.f, 0.5f, 0.8f), 0u);
    EXPECT_NE(audio().playEffect("se/click.wav", false, 1.f, -1.f, 1.f), 0u);
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().setDevice(nullptr);  // closes the mixer before the next round
  }
  // The loop ends on the bad driver name, which would otherwise stay set for later tests in this
  // process.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The host's device opens on a worker: the game's calls never wait for it, and
// the music asked for meanwhile starts once it is open.
TEST_F(AudioTest, BackgroundDeviceOpensOffTheCallerAndCatchesUp) {
  std::mutex gate;
  // Locked before the device exists, so the worker cannot get past the lambda's first line until
  // the unlock below.
  gate.lock();  // the device scan takes as long as the test wants
  RecordingAudioDevice* opened = nullptr;
  auto device = std::make_unique<engine::BackgroundAudioDevice>([&] {
    std::lock_guard<std::mutex> wait(gate);
    auto rec = std::make_unique<RecordingAudioDevice>();
    opened = rec.get();
    return rec;
  });
  engine::BackgroundAudioDevice* background = device.get();
  audio().setDevice(std::move(device));
  audio().playBackgroundMusic("bgm_a.wav", true);
  audio().setBackgroundMusicVolume(0.4f);
  audio().playBackgroundMusic("bgm_b.wav", false);  // the last track asked for wins
  audio().pauseBackgroundMusic();
  EXPECT_NE(audio().playEffect("se/click.wav"), 0u);  // dropped: nothing to play it on
  EXPECT_FALSE(background->isOpen());
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());  // paused
  gate.unlock();
  // The worker writes the opened pointer, so it is read only after this wait, which also ends the
  // lambda's use of the test's locals.
  background->waitUntilOpen();
  ASSERT_NE(opened, nullptr);
  std::vector<std::string> got;
  for (const auto& c : opened->calls) got.push_back(c.op);
  // Only the final state is replayed, not the history: the first track never shows up, and the
  // pause follows the play so that a later resume has a track to continue.
  EXPECT_EQ(got, (std::vector<std::string>{"setMusicVolume", "playMusic", "pauseMusic"}));
  EXPECT_FLOAT_EQ(opened->calls[0].value, 0.4f);
  EXPECT_EQ(std::filesystem::path(opened->calls[1].path).filename(), "bgm_b.wav");
  EXPECT_FALSE(opened->calls[1].loop);
  audio().resumeBackgroundMusic();  // from now on straight through
  EXPECT_EQ(opened->calls.back().op, "resumeMusic");

  // Stopped before it opened: nothing starts.
  std::mutex second;
  second.lock();
  RecordingAudioDevice* quiet = nullptr;
  auto other = std::make_unique<engine::BackgroundAudioDevice>([&] {
    std::lock_guard<std::mutex> wait(second);
    auto rec = std::make_unique<RecordingAudioDevice>();
    quiet = rec.get();
    return rec;
  });
  // Driven directly, without the audio object, so the path is passed on unresolved and no file is
  // needed.
  other->playMusic("x.wav", true);
  other->stopMusic();
  second.unlock();
  other->waitUntilOpen();
  EXPECT_TRUE(quiet->calls.empty());
}

}  // namespace
