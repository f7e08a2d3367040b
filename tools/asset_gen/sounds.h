// The sound manifest: one sound per line,
//   path tune  bpm "melody" "bass"     (looping music; a token is an eighth note)
//   path seq   bpm "notes" wave        (a short jingle)
//   path blip  f0 f1 seconds wave gain (a pitch sweep)
//   path noise seconds brightness gain (a soft swish)
// Notes are names like C5, F#4 or "-" for a rest; "name:k" lasts k eighths.
// Waves: sine, square, triangle. Sounds are written as 16-bit mono WAV files
// under the given folder, with ".wav" in place of the path's extension.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct SoundEntry {
  std::string path;
  std::string kind;
  std::vector<std::string> args;
  int line = 0;
};

std::vector<SoundEntry> parseSoundManifest(const std::string& text,
                                           std::vector<std::string>& errors);

// Mono samples in -1 .. 1 at kSampleRate; false with a message on bad arguments.
constexpr int kSampleRate = 22050;
bool renderSound(const SoundEntry& e, std::vector<float>& samples, std::string& error);

bool writeWav(const std::string& file, const std::vector<float>& samples);

}  // namespace assetgen
