// Per-screen figures of the real game, headless: CPU per frame, heap
// allocations and file-system calls per steady frame, and the rendered
// 640 x 1136 software frame against plain SDL2 drawing the same sprites; then
// one hour of game time on the home screen. Each screen runs in a process of
// its own. Usage: game_bench [--frames N] [--draws] [SCREEN ...] (default: all
// screens and the fast-forward); --draws lists each screen's draws,
// --trace-new prints the call stack of each allocation in one steady batch.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/bare_replay.h"
#include "bench/support/counters.h"
#include "bench/support/game_harness.h"
#include "bench/support/idle.h"
#include "bench/support/screens.h"
#include "engine/director.h"
#include "engine/renderer.h"

namespace {

// One frame at 60 frames a second, about 16.7 ms. CPU time is printed as a share of it, so 1 ms a
// frame reads as 6 %.
constexpr double kFrameBudget = 1.0 / 60.0;
bool gPrintDraws = false;
bool gTraceNew = false;

// Looks for the first pixel whose alpha, the top byte, is below 0xFF. A key without uploaded
// pixels gives false. The result only labels the lines printed for --draws; it changes no
// measurement.
bool opaquePixels(const engine::Renderer& renderer, std::uint64_t key) {
  const void* pixels = nullptr;
  int w = 0, h = 0, pitch = 0;
  if (!renderer.uploadedPixels(key, pixels, w, h, pitch)) return false;
  for (int y = 0; y < h; ++y) {
    // The pitch counts bytes, so the step to row y is taken on a byte pointer before the cast to
    // 32-bit pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < w; ++x) {
      if ((row[x] >> 24) != 0xFFu) return false;
    }
  }
  return true;
}

// Takes its own copy, so the caller's order survives the sort. The vector must not be empty. Five
// samples give the third smallest; an even count gives the upper of the two middle ones.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int measureScreen(const bench::Screen& screen, int defaultBatch) {
  const int batchFrames = screen.batchFrames > 0 ? screen.batchFrames : defaultBatch;
  // Long enough for the pools to have the blocks of a walk cycle or two.
  const int settle = screen.batchFrames > 0 ? 30 : 1200;
  bench::Game game(bench::playingSave());
  screen.enter(game);
  int frame = 0;
  auto step = [&](int n) {
    for (int i = 0; i < n; ++i, ++frame) {
      if (screen.perFrame) screen.perFrame(game, frame);
      game.frames(1);
    }
  };
  step(settle);  // animations started, pictures loaded, labels laid out

  std::vector<double> perFrame;
  bench::Counts total;
  int framesWithNew = 0;
  int framesWithFiles = 0;
  for (int batch = 0; batch < 5; ++batch) {
    const bench::Counts before = bench::counts();
    const double start = bench::cpuSeconds();
    step(batchFrames);
    perFrame.push_back((bench::cpuSeconds() - start) / batchFrames);
    const bench::Counts spent = bench::counts() - before;
    total.cxxAllocations += spent.cxxAllocations;
    total.mallocs += spent.mallocs;
    total.fileCalls += spent.fileCalls;
  }
  bench::traceAllocations(gTraceNew);
  for (int i = 0; i < batchFrames; ++i) {  // how many frames allocate at all
    const bench::Counts before = bench::counts();
    step(1);
    const bench::Counts spent = bench::counts() - before;
    framesWithNew += spent.cxxAllocations > 0;
    framesWithFiles += spent.fileCalls > 0;
  }
  bench::traceAllocations(false);
  const double frames = 5.0 * batchFrames;

  // Rendering: the engine's frame against plain SDL2 drawing the same sprites.
  auto& director = engine::Director::getInstance();
  director.setRenderer(engine::Renderer::createOffscreen(640, 1136));
  step(2);
  engine::Renderer& renderer = *director.getRenderer();
  std::vector<engine::Renderer::DrawRecord> draws;
  renderer.recordDraws(&draws);
  renderer.invalidate();  // the figures below are of whole frames
  renderer.renderFrame();
  renderer.recordDraws(nullptr);
  if (gPrintDraws) {
    for (const auto& d : draws) {
      std::printf("  key %-5llu src %4d %4d %4d %4d  dst %7.1f %7.1f %7.1f %7.1f  op %3d %s\n",
                  static_cast<unsigned long long>(d.key), d.srcX, d.srcY, d.srcW, d.srcH, d.x, d.y,
                  d.w, d.h, d.opacity,
                  d.key == 0 ? "solid" : (opaquePixels(renderer, d.key) ? "opaque" : ""));
    }
  }
  constexpr int kRenderFrames = 120;
  const double start = bench::cpuSeconds();
  for (int i = 0; i < kRenderFrames; ++i) {
    renderer.invalidate();
    renderer.renderFrame();
  }
  const double engineFrame = (bench::cpuSeconds() - start) / kRenderFrames;
  const double hidden =
      static_cast<double>(renderer.hiddenDraws()) / static_cast<double>(kRenderFrames + 3);
  renderer.setOcclusion(false);
  const double plainStart = bench::cpuSeconds();
  for (int i = 0; i < kRenderFrames; ++i) {
    renderer.invalidate();
    renderer.renderFrame();
  }
  const double plainFrame = (bench::cpuSeconds() - plainStart) / kRenderFrames;
  renderer.setOcclusion(true);
  const double bareFrame = bench::bareSdlFrameSeconds(renderer, draws, 640, 1136, kRenderFrames);

  const double cpu = median(perFrame);
  std::printf(
      "%-22s %9.2f us %8.4f %% %8.3f %8.3f %8.3f %6d/%d %6d/%d %8.0f us %8.0f us %8.0f us %6.2fx "
      "%4zu %6.1f\n",
      screen.name, cpu * 1e6, 100.0 * cpu / kFrameBudget, total.cxxAllocations / frames,
      total.mallocs / frames, total.fileCalls / frames, framesWithNew, batchFrames, framesWithFiles,
      batchFrames, engineFrame * 1e6, plainFrame * 1e6, bareFrame * 1e6, engineFrame / bareFrame,
      draws.size(), hidden);
  return 0;
}

// Has no settling phase, so the costs of the first frames are part of the figures. The divisor
// 216000 is 3600 seconds at 60 frames each.
int fastForward() {
  bench::Game game(bench::playingSave());
  const bench::Counts before = bench::counts();
  const double start = bench::cpuSeconds();
  game.seconds(3600.0);
  const double spent = bench::cpuSeconds() - start;
  const bench::Counts used = bench::counts() - before;
  std::printf(
      "fast-forward: one hour of game time on the home screen in %.3f s CPU "
      "(%.2f us a frame); %.3f new, %.3f malloc, %.4f file calls a frame\n",
      spent, spent / 216000.0 * 1e6, used.cxxAllocations / 216000.0, used.mallocs / 216000.0,
      used.fileCalls / 216000.0);
  return 0;
}

// Each screen left alone in a window for `seconds`, beside the anchor loop
// run as long in the same harness.
template <typename Chosen>
int idle(double seconds, const Chosen& chosen) {
  bench::printIdleHeader();
  // The anchor's CPU crosses to the screens' rows through a pipe-free file.
  const std::string file = "/tmp/zarnet-idle-anchor-" + std::to_string(getpid());
  int failures = bench::inChild([&] {
                   double cpu = 0;
                   const int code = bench::anchorRow(seconds, &cpu);
                   if (FILE* f = std::fopen(file.c_str(), "w")) {
                     std::fprintf(f, "%.6f\n", cpu);
                     std::fclose(f);
                   }
                   return code;
                 }) != 0;
  double anchor = 0;
  if (FILE* f = std::fopen(file.c_str(), "r")) {
    if (std::fscanf(f, "%lf", &anchor) != 1) anchor = 0;
    std::fclose(f);
  }
  std::remove(file.c_str());
  if (chosen("title")) {
    failures +=
        bench::inChild([&] { return bench::idleRow(nullptr, seconds, anchor, gTraceNew); }) != 0;
  }
  for (const bench::Screen& screen : bench::screens()) {
    if (!chosen(screen.name) || screen.perFrame) continue;  // left alone: no finger
    failures +=
        bench::inChild([&] { return bench::idleRow(&screen, seconds, anchor, gTraceNew); }) != 0;
  }
  return failures == 0 ? 0 : 1;
}

// Window start to the first visible home frame, as medians of alternated runs
// (one process each): the host with the audio device on a worker, the host
// opening it on the way, and the SDL2 window anchor.
int windowStart(int runs) {
  std::vector<double> worker, inline_, anchor;
  auto once = [](auto body) {
    const std::string file = "/tmp/zarnet-start-ms-" + std::to_string(getpid());
    const int code = bench::inChild([&] {
      int ms = -1;
      const int rc = body(&ms);
      if (FILE* f = std::fopen(file.c_str(), "w")) {
        std::fprintf(f, "%d\n", ms);
        std::fclose(f);
      }
      return rc;
    });
    int ms = -1;
    if (FILE* f = std::fopen(file.c_str(), "r")) {
      if (std::fscanf(f, "%d", &ms) != 1) ms = -1;
      std::fclose(f);
    }
    std::remove(file.c_str());
    return code == 0 ? double(ms) : -1.0;
  };
  for (int i = 0; i < runs; ++i) {
    anchor.push_back(once([](int* ms) { return bench::windowAnchorRow(ms); }));
    worker.push_back(once([](int* ms) { return bench::windowStartRow(true, ms); }));
    inline_.push_back(once([](int* ms) { return bench::windowStartRow(false, ms); }));
  }
  const double a = median(anchor);
  std::printf("window start to the first visible frame (median of %d, ms)\n", runs);
  std::printf("  SDL2 window anchor                 %7.1f\n", a);
  std::printf("  home, audio device on a worker     %7.1f  %5.2fx\n", median(worker),
              median(worker) / a);
  std::printf("  home, audio device opened inline   %7.1f  %5.2fx\n", median(inline_),
              median(inline_) / a);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int batchFrames = 600;
  double idleSeconds = 0;
  std::vector<std::string> wanted;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window-start") == 0) {
      return windowStart(i + 1 < argc ? std::max(1, std::atoi(argv[i + 1])) : 9);
    }
    if (std::strcmp(argv[i], "--idle") == 0 && i + 1 < argc) {
      idleSeconds = std::max(1.0, std::atof(argv[++i]));
    } else if (std::strcmp(argv[i], "--draws") == 0) {
      gPrintDraws = true;
    } else if (std::strcmp(argv[i], "--trace-new") == 0) {
      gTraceNew = true;
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      batchFrames = std::max(1, std::atoi(argv[++i]));
    } else {
      wanted.emplace_back(argv[i]);
    }
  }
  auto chosen = [&](const char* name) {
    return wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end();
  };
  if (idleSeconds > 0) return idle(idleSeconds, chosen);
  std::printf("%-22s %12s %10s %8s %8s %8s %8s %8s %11s %11s %11s %7s %4s %6s\n", "screen",
              "cpu/frame", "of 16.7ms", "new/f", "malloc/f", "files/f", "f w/new", "f w/file",
              "render", "no occl.", "bare SDL", "ratio", "draws", "hidden");
  int failures = 0;
  for (const bench::Screen& screen : bench::screens()) {
    if (!chosen(screen.name)) continue;
    if (bench::inChild([&] { return measureScreen(screen, batchFrames); }) != 0) {
      std::printf("%-22s failed\n", screen.name);
      ++failures;
    }
  }
  if (chosen("fast-forward") && bench::inChild(fastForward) != 0) ++failures;
  return failures == 0 ? 0 : 1;
}
