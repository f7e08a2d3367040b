// asset_gen: builds the placeholder asset pack from the committed manifests.
//   asset_gen pictures <manifest> <out dir> <caption font> [name filter]
//   asset_gen sounds <manifest> <wav dir>
//   asset_gen preview <image dir> <layout> <out.png> <font>
// The preview lays pictures and texts out as a screen does, to check by eye
// that what a screen places on a picture lands on it. Layout lines (design
// units, origin bottom-left):
//   image PATH X Y ANCHOR_X ANCHOR_Y
//   text X Y ANCHOR_X ANCHOR_Y SIZE #COLOR TEXT...
// Pictures are written at 2 pixels per design unit; ".jpg" paths as JPEG.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "canvas.h"
#include "pictures.h"
#include "sounds.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Used both to size the canvases and to place pictures in the preview. The preview blits pictures
// at their own pixel size, so the two must share one scale or positions and sizes would disagree.
constexpr float kScale = 2.0f;

// Returns false just when the file cannot be opened. An empty file counts as read and gives an
// empty text.
bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the tail. The comparison is case-sensitive.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The path in the manifest decides the format, and a name that does not end in ".jpg" is written
// as PNG whatever its extension.
bool savePicture(const PictureEntry& e, const Canvas& canvas, const fs::path& file) {
  SDL_Surface* s = canvas.toSurface();
  if (!s) return false;
  bool ok = false;
  if (endsWith(e.path, ".jpg")) {
    // JPEG has no alpha: lay the picture on white first.
    SDL_Surface* flat = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_RGB888);
    if (flat) {
      SDL_FillRect(flat, nullptr, SDL_MapRGB(flat->format, 255, 255, 255));
      // With blending on, the blit weighs each pixel by its alpha, so a half-transparent red turns
      // pink on the white instead of solid red.
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(s, nullptr, flat, nullptr);
      ok = IMG_SaveJPG(flat, file.string().c_str(), 90) == 0;
      SDL_FreeSurface(flat);
    }
  } else {
    ok = IMG_SavePNG(s, file.string().c_str()) == 0;
  }
  SDL_FreeSurface(s);
  return ok;
}

// Returns the exit code. One bad manifest line stops the run before any picture is drawn; later, a
// failed picture is counted and the others still go on.
int pictures(const std::string& manifest, const fs::path& outDir, const std::string& font,
             const std::string& filter) {
  std::string text;
  if (!readFile(manifest, text)) {
    std::fprintf(stderr, "asset_gen: cannot read %s\n", manifest.c_str());
    return 1;
  }
  std::vector<std::string> errors;
  std::vector<PictureEntry> entries = parsePictureManifest(text, errors);
  for (auto& err : errors) std::fprintf(stderr, "%s: %s\n", manifest.c_str(), err.c_str());
  if (!errors.empty()) return 1;
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "asset_gen: TTF_Init failed: %s\n", TTF_GetError());
    return 1;
  }
  // Holds pointers into entries, so that vector must not change until the workers have ended. The
  // filter is a plain substring of the path, not a pattern.
  std::vector<const PictureEntry*> todo;
  for (auto& e : entries)
    if (filter.empty() || e.path.find(filter) != std::string::npos) todo.push_back(&e);
  // The work queue is this counter: next++ hands each index to exactly one worker, and a worker
  // stops on the first index past the end.
  std::atomic<std::size_t> next{0};
  std::atomic<int> failures{0};
  std::mutex logMutex;
  auto worker = [&] {
    // Each worker has its own font cache, since Fonts keeps its map without a lock. It is
    // destroyed when the worker ends, and so before TTF_Quit, which follows the joins.
    Fonts fonts(font);
    for (std::size_t i = next++; i < todo.size(); i = next++) {
      const PictureEntry& e = *todo[i];
      Canvas canvas(e.width, e.height, kScale);
      std::string error;
      fs::path file = outDir / e.path;
      std::error_code ec;
      // The error code is dropped because a missing directory shows up anyway when the file cannot
      // be written.
      fs::create_directories(file.parent_path(), ec);
      // Nothing is written when drawing fails. If error is still empty on failure, the drawing
      // went through and the saving did not, which is how the message below is chosen.
      bool ok = drawPicture(e, fonts, canvas, error) && savePicture(e, canvas, file);
      if (!ok) {
        std::lock_guard<std::mutex> lock(logMutex);
        std::fprintf(stderr, "%s:%d: %s: %s\n", manifest.c_str(), e.line, e.path.c_str(),
                     error.empty() ? "cannot write the picture" : error.c_str());
        ++failures;
      }
    }
  };
  // hardware_concurrency may return 0 when the count is unknown, and the lower bound then still
  // gives one worker.
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < n; ++i) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  TTF_Quit();
  std::printf("asset_gen: %zu pictures\n", todo.size());
  return failures == 0 ? 0 : 1;
}

// Unlike pictures, a bad line here does not stop the run: it is counted as a failure, the readable
// entries are still rendered, and the exit code is 1 at the end.
int sounds(const std::string& manifest, const fs::path& outDir) {
  std::string text;
  if (!readFile(manifest, text)) {
    std::fprintf(stderr, "asset_gen: cannot read %s\n", manifest.c_str());
    return 1;
  }
  std::vector<std::string> errors;
  std::vector<SoundEntry> entries = parseSoundManifest(text, errors);
  for (auto& err : errors) std::fprintf(stderr, "%s: %s\n", manifest.c_str(), err.c_str());
  int failures = static_cast<int>(errors.size());
  for (auto& e : entries) {
    std::vector<float> samples;
    std::string error;
    // The manifest may name another format; "a/b.mp3" is rendered to "a/b.wav" under the output
    // directory.
    fs::path file = outDir / fs::path(e.path).replace_extension(".wav");
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!renderSound(e, samples, error) || !writeWav(file.string(), samples)) {
      std::fprintf(stderr, "%s:%d: %s: %s\n", manifest.c_str(), e.line, e.path.c_str(),
                   error.empty() ? "cannot write the sound" : error.c_str());
      ++failures;
    }
  }
  std::printf("asset_gen: %zu sounds\n", entries.size());
  return failures == 0 ? 0 : 1;
}

// Items are drawn in the order of the layout lines, so later ones cover earlier ones. A missing
// picture is reported and skipped without changing the exit code, which depends on the final save.
int preview(const fs::path& imageDir, const std::string& layout, const std::string& out,
            const std::string& font) {
  std::string text;
  if (!readFile(layout, text) || TTF_Init() != 0) return 1;
  const float w = 320, h = 568;
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(
      0, static_cast<int>(w * kScale), static_cast<int>(h * kScale), 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(screen, nullptr, SDL_MapRGBA(screen->format, 40, 40, 40, 255));
  Fonts fonts(font);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string op;
    float x = 0, y = 0, ax = 0, ay = 0;
    // A blank line fails the read, so op[0] is looked at just when op holds a character.
    if (!(f >> op) || op[0] == '#') continue;
    if (op == "image") {
      std::string path;
      f >> path >> x >> y >> ax >> ay;
      SDL_Surface* pic = IMG_Load((imageDir / path).string().c_str());
      if (!pic) {
        std::fprintf(stderr, "asset_gen: no picture %s\n", path.c_str());
        continue;
      }
      // Turns a bottom-left origin into SDL's top-left one. At y 0 with ay 0 the top is 1136 -
      // pic->h, so the picture rests on the lower edge of the screen; ax 0.5 centres it on x.
      SDL_Rect dst{static_cast<int>(x * kScale - ax * pic->w),
                   static_cast<int>((h - y) * kScale - (1 - ay) * pic->h), pic->w, pic->h};
      SDL_SetSurfaceBlendMode(pic, SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(pic, nullptr, screen, &dst);
      SDL_FreeSurface(pic);
    } else if (op == "text") {
      float size = 13;
      std::string color, words;
      f >> x >> y >> ax >> ay >> size >> color;
      std::getline(f, words);
      // getline starts at the blank after the colour, which would otherwise shift the text. If
      // nothing but blanks remain, the text becomes empty.
      words.erase(0, words.find_first_not_of(' '));
      Color c{1, 1, 1, 1};
      parseColor(color, c);
      // Font sizes are pixels, so the default of 13 units asks for 26.
      TTF_Font* ttf = fonts.get(static_cast<int>(size * kScale));
      SDL_Color sc{static_cast<Uint8>(c.r * 255), static_cast<Uint8>(c.g * 255),
                   static_cast<Uint8>(c.b * 255), 255};
      SDL_Surface* t = ttf ? TTF_RenderUTF8_Blended(ttf, words.c_str(), sc) : nullptr;
      if (!t) continue;
      SDL_Rect dst{static_cast<int>(x * kScale - ax * t->w),
                   static_cast<int>((h - y) * kScale - (1 - ay) * t->h), t->w, t->h};
      SDL_BlitSurface(t, nullptr, screen, &dst);
      SDL_FreeSurface(t);
    }
  }
  int rc = IMG_SavePNG(screen, out.c_str()) == 0 ? 0 : 1;
  SDL_FreeSurface(screen);
  return rc;
}

}  // namespace

// Exit codes are 0 for success, 1 for a failed run and 2 for a wrong command line. The optional
// filter is passed on as an empty text, which selects every picture.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 4 && args[0] == "pictures")
    return pictures(args[1], args[2], args[3], args.size() > 4 ? args[4] : "");
  if (args.size() == 3 && args[0] == "sounds") return sounds(args[1], args[2]);
  if (args.size() == 5 && args[0] == "preview") return preview(args[1], args[2], args[3], args[4]);
  std::fprintf(stderr,
               "usage: asset_gen pictures <manifest> <out dir> <font> [filter]\n"
               "       asset_gen sounds <manifest> <wav dir>\n"
               "       asset_gen preview <image dir> <layout> <out.png> <font>\n");
  return 2;
}
