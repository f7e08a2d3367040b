// asset_gen: builds the placeholder asset pack from the committed manifests.
//   asset_gen pictures <manifest> <out dir> <caption font> [name filter]
//   asset_gen sounds <manifest> <wav dir>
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

constexpr float kScale = 2.0f;

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool savePicture(const PictureEntry& e, const Canvas& canvas, const fs::path& file) {
  SDL_Surface* s = canvas.toSurface();
  if (!s) return false;
  bool ok = false;
  if (endsWith(e.path, ".jpg")) {
    // JPEG has no alpha: lay the picture on white first.
    SDL_Surface* flat = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_RGB888);
    if (flat) {
      SDL_FillRect(flat, nullptr, SDL_MapRGB(flat->format, 255, 255, 255));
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
  std::vector<const PictureEntry*> todo;
  for (auto& e : entries)
    if (filter.empty() || e.path.find(filter) != std::string::npos) todo.push_back(&e);
  std::atomic<std::size_t> next{0};
  std::atomic<int> failures{0};
  std::mutex logMutex;
  auto worker = [&] {
    Fonts fonts(font);
    for (std::size_t i = next++; i < todo.size(); i = next++) {
      const PictureEntry& e = *todo[i];
      Canvas canvas(e.width, e.height, kScale);
      std::string error;
      fs::path file = outDir / e.path;
      std::error_code ec;
      fs::create_directories(file.parent_path(), ec);
      bool ok = drawPicture(e, fonts, canvas, error) && savePicture(e, canvas, file);
      if (!ok) {
        std::lock_guard<std::mutex> lock(logMutex);
        std::fprintf(stderr, "%s:%d: %s: %s\n", manifest.c_str(), e.line, e.path.c_str(),
                     error.empty() ? "cannot write the picture" : error.c_str());
        ++failures;
      }
    }
  };
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < n; ++i) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  TTF_Quit();
  std::printf("asset_gen: %zu pictures\n", todo.size());
  return failures == 0 ? 0 : 1;
}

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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 4 && args[0] == "pictures")
    return pictures(args[1], args[2], args[3], args.size() > 4 ? args[4] : "");
  if (args.size() == 3 && args[0] == "sounds") return sounds(args[1], args[2]);
  std::fprintf(stderr,
               "usage: asset_gen pictures <manifest> <out dir> <font> [filter]\n"
               "       asset_gen sounds <manifest> <wav dir>\n");
  return 2;
}
