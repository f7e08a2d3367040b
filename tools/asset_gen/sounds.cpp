/*
 * Turns manifest text into sound entries, synthesizes an entry as mono float samples, and stores
 * samples as a 16-bit WAV. Parsing splits lines into tokens and leaves kind and argument checks to
 * renderSound, which builds music from note lists through additive voices and effects from direct
 * formulas. Samples pass between the steps in a plain vector, and renderSound clamps them to the
 * range writeWav relies on for its integer conversion. Failures come back as messages or false,
 * not exceptions.
 */
#include "sounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "manifest.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979;

// Frequency of a note name such as "A4" or "C#5"; 0 for a rest or bad name.
double noteFrequency(const std::string& name, bool& ok) {
  ok = true;
  if (name == "-") return 0;
  static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') {
    ok = false;
    return 0;
  }
  int semi = semis[name[0] - 'A'];
  std::size_t i = 1;
  if (i < name.size() && name[i] == '#') ++semi, ++i;
  if (i < name.size() && name[i] == 'b') --semi, ++i;
  if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) {
    ok = false;
    return 0;
  }
  int octave = name[i] - '0';
  // Octaves start at C, so A4 gives 12 * 5 + 9 = 69 and exactly 440 Hz. Cb4 gives 59, the same
  // pitch as B3.
  int midi = 12 * (octave + 1) + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Phase counts cycles, not radians; only its fraction matters. A kind other than square or
// triangle falls through to sine.
double wave(const std::string& kind, double phase) {
  double p = phase - std::floor(phase);
  if (kind == "square") return p < 0.5 ? 0.6 : -0.6;
  if (kind == "triangle") return 4 * std::fabs(p - 0.5) - 1;
  return std::sin(2 * kPi * p);
}

struct Note {
  double freq;
  int eighths;
};

bool parseNotes(const std::string& text, std::vector<Note>& out) {
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) {
    int len = 1;
    std::size_t colon = tok.find(':');
    if (colon != std::string::npos) {
      // atoi yields 0 for text that is not a number, so "C5:x" fails the same check as "C5:0".
      len = std::atoi(tok.c_str() + colon + 1);
      tok = tok.substr(0, colon);
      if (len <= 0) return false;
    }
    bool ok = false;
    double f = noteFrequency(tok, ok);
    if (!ok) return false;
    out.push_back({f, len});
  }
  return !out.empty();
}

// Adds the notes into samples from the start; each note has a short attack and
// an exponential decay so that phrases stay soft and loop cleanly.
void addVoice(std::vector<float>& s, const std::vector<Note>& notes, double eighth,
              const std::string& kind, double gain, double decay) {
  std::size_t pos = 0;
  for (const Note& n : notes) {
    // Truncated to whole samples exactly as in totalLength, so the note positions here add up to
    // the buffer size computed there.
    auto len = static_cast<std::size_t>(n.eighths * eighth * kSampleRate);
    if (n.freq > 0) {
      for (std::size_t i = 0; i < len && pos + i < s.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double env = std::min(1.0, t / 0.008) * std::exp(-t * decay);
        // Fades the last 10 ms to near zero, so that a note cut off mid-decay does not click.
        double tail = std::min(1.0, static_cast<double>(len - i) / (0.01 * kSampleRate));
        // Adding instead of assigning lets several voices share one buffer.
        s[pos + i] += static_cast<float>(gain * env * tail * wave(kind, n.freq * t));
      }
    }
    pos += len;
  }
}

std::size_t totalLength(const std::vector<Note>& notes, double eighth) {
  std::size_t n = 0;
  for (const Note& x : notes) n += static_cast<std::size_t>(x.eighths * eighth * kSampleRate);
  return n;
}

bool number(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole string must be consumed: "12x" and the empty string are both rejected.
  return end != s.c_str() && *end == '\0';
}

}  // namespace

std::vector<SoundEntry> parseSoundManifest(const std::string& text,
                                           std::vector<std::string>& errors) {
  std::vector<SoundEntry> out;
  forEachManifestLine(text, [&](const std::string& line, std::size_t first, int number) {
    SoundEntry e;
    e.line = number;
    std::vector<std::string> tokens;
    std::size_t i = first;
    bool bad = false;
    while (i < line.size()) {
      if (std::isspace(static_cast<unsigned char>(line[i]))) {
        ++i;
        continue;
      }
      // A quoted token keeps its spaces, which lets a whole note list arrive as one argument.
      if (line[i] == '"') {
        std::size_t close = line.find('"', i + 1);
        if (close == std::string::npos) {
          bad = true;
          break;
        }
        tokens.push_back(line.substr(i + 1, close - i - 1));
        i = close + 1;
      } else {
        std::size_t end = line.find_first_of(" \t\r", i);
        if (end == std::string::npos) end = line.size();
        tokens.push_back(line.substr(i, end - i));
        i = end;
      }
    }
    if (bad || tokens.size() < 2) {
      errors.push_back("line " + std::to_string(number) + ": needs a path and a kind");
      // Leaves only the lambda: the bad line is dropped and parsing goes on with the next.
      return;
    }
    e.path = tokens[0];
    e.kind = tokens[1];
    e.args.assign(tokens.begin() + 2, tokens.end());
    out.push_back(e);
  });
  return out;
}

bool renderSound(const SoundEntry& e, std::vector<float>& s, std::string& error) {
  const auto& a = e.args;
  s.clear();
  if (e.kind == "tune" && a.size() == 3) {
    double bpm = 0;
    std::vector<Note> melody, bass;
    if (!number(a[0], bpm) || bpm <= 0 || !parseNotes(a[1], melody) || !parseNotes(a[2], bass)) {
      error = "bad tune";
      return false;
    }
    // A beat is a quarter note of 60 / bpm seconds, so an eighth is half that: 0.25 s at 120 bpm.
    double eighth = 30.0 / bpm;
    // Sized for the longer part; the shorter one is followed by silence.
    s.assign(std::max(totalLength(melody, eighth), totalLength(bass, eighth)), 0.f);
    addVoice(s, melody, eighth, "square", 0.22, 3.0);
    addVoice(s, melody, eighth, "sine", 0.25, 2.0);
    addVoice(s, bass, eighth, "triangle", 0.35, 1.5);
  } else if (e.kind == "seq" && a.size() == 3) {
    double bpm = 0;
    std::vector<Note> notes;
    if (!number(a[0], bpm) || bpm <= 0 || !parseNotes(a[1], notes)) {
      error = "bad seq";
      return false;
    }
    double eighth = 30.0 / bpm;
    // The extra fifth of a second, 4410 samples, stays silent after the last note.
    s.assign(totalLength(notes, eighth) + kSampleRate / 5, 0.f);
    addVoice(s, notes, eighth, a[2], 0.5, 4.0);
  } else if (e.kind == "blip" && a.size() == 5) {
    double f0, f1, dur, gain;
    if (!number(a[0], f0) || !number(a[1], f1) || !number(a[2], dur) || !number(a[4], gain) ||
        dur <= 0) {
      error = "bad blip";
      return false;
    }
    auto n = static_cast<std::size_t>(dur * kSampleRate);
    s.assign(n, 0.f);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / n;
      // Phase is accumulated step by step because the frequency changes; multiplying the current
      // frequency by time would bend the sweep.
      phase += (f0 + (f1 - f0) * t) / kSampleRate;
      double env = std::min(1.0, i / (0.004 * kSampleRate)) * (1 - t) * (1 - t);
      s[i] = static_cast<float>(gain * env * wave(a[3], phase));
    }
  } else if (e.kind == "noise" && a.size() == 3) {
    double dur, bright, gain;
    if (!number(a[0], dur) || !number(a[1], bright) || !number(a[2], gain) || dur <= 0) {
      error = "bad noise";
      return false;
    }
    auto n = static_cast<std::size_t>(dur * kSampleRate);
    s.assign(n, 0.f);
    // The fixed seed makes the same entry render identically on each run.
    std::uint32_t seed = 12345;
    double low = 0;
    for (std::size_t i = 0; i < n; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // The top 24 bits map to -1 up to just below 1.
      double white = (seed >> 8) / 8388608.0 - 1.0;
      // One-pole low-pass: bright = 1 passes the noise unchanged, smaller values make it duller
      // and quieter.
      low += bright * (white - low);
      double t = static_cast<double>(i) / n;
      s[i] = static_cast<float>(gain * low * std::sin(kPi * t));
    }
  } else {
    error = "unknown sound kind or wrong argument count";
    return false;
  }
  for (float& v : s) v = std::clamp(v, -1.f, 1.f);
  return true;
}

bool writeWav(const std::string& file, const std::vector<float>& samples) {
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto put16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>(v >> 8));
  };
  auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // Counts what follows this field: 4 bytes of "WAVE", 24 of format chunk and 8 of data header,
  // plus the samples. 100 samples give 236.
  put32(36 + bytes);
  out.write("WAVEfmt ", 8);
  put32(16);
  put16(1);
  put16(1);
  put32(kSampleRate);
  put32(kSampleRate * 2);
  put16(2);
  put16(16);
  out.write("data", 4);
  put32(bytes);
  // Input within -1 .. 1 stays within 32000 and so fits 16 bits.
  for (float v : samples) put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32000)));
  return static_cast<bool>(out);
}

}  // namespace assetgen
