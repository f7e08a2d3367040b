/*
 * Measures the game in a real SDL window: what it costs while nobody touches it, and how long it
 * takes to show its home screen. Bare SDL2 programs doing the same kind of work on the same kind
 * of window serve as anchors, and the idle rows print their CPU as a multiple of the anchor's.
 * Idle figures are differences of running totals read before and after a timed loop, so a warm-up
 * loop goes first and stays out of them.
 */
#include "bench/support/idle.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/counters.h"
#include "desktop/host.h"
#include "desktop/window_mode.h"
#include "desktop/x11_window.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "scenes/home/home_scene.h"

namespace bench {

namespace {

// Voluntary context switches of the calling (main) thread.
long voluntarySwitches() {
  // thread-self names the calling thread alone, so switches of audio or worker threads are not
  // counted.
  std::ifstream status("/proc/thread-self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The match must start at position 0, because "nonvoluntary_ctxt_switches:" contains the same
    // words. The label is 24 characters long, and stol() skips the blank space before the number.
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  }
  return 0;
}

// Monotonic, so setting the system's clock during a run does not change a measured length.
double wallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Returns null, with the reason on stderr, when there is no display or no window; callers then
// give up their row.
SDL_Window* openWindow() {
  // The X11 framebuffer as it is: SDL's software path, as on a machine without a GPU.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "idle: no display: %s\n", SDL_GetError());
    return nullptr;
  }
  SDL_Window* window =
      SDL_CreateWindow("Zarnet", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       desktop::kFrameWidth, desktop::kFrameHeight, SDL_WINDOW_SHOWN);
  if (!window) std::fprintf(stderr, "idle: no window: %s\n", SDL_GetError());
  return window;
}

// Shares arrive as fractions and are printed as per cent, 0.25 as 25.0 %. A CPU of 6 % against an
// anchor of 2 % prints 3.00x; an anchor of 0 prints 0.00x instead of dividing by it.
void printRow(const char* name, const IdleFigures& f, double anchorCpu) {
  std::printf("%-22s %8.2f %% %7.2fx %9.1f %8.1f %% %9.1f %9.1f %9.3f %9.2f\n", name, f.cpuPercent,
              anchorCpu > 0 ? f.cpuPercent / anchorCpu : 0.0, f.presentsPerSecond,
              100.0 * f.redrawnShare, f.wakeupsPerSecond, f.loopWakesPerSecond, f.mallocsPerFrame,
              f.commitsPerSecond);
}

}  // namespace

// The widths must match printRow(), where units take up part of a column: "%8.2f %%" fills ten
// places and "%7.2fx" eight.
void printIdleHeader() {
  std::printf("%-22s %10s %8s %9s %10s %9s %9s %9s %9s\n", "left alone (window)", "cpu", "/anchor",
              "present/s", "redrawn", "wakeup/s", "loop/s", "malloc/f", "commit/s");
}

int anchorRow(double seconds, double* cpu) {
  SDL_Window* window = openWindow();
  if (!window) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return 1;
  const double freq = double(SDL_GetPerformanceFrequency());
  auto frame = [&] {
    SDL_SetRenderDrawColor(renderer, 250, 200, 210, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  };
  auto loop = [&](double length, long* presents) {
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 last = start;
    while (double(SDL_GetPerformanceCounter() - start) / freq < length) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
      }
      const Uint64 now = SDL_GetPerformanceCounter();
      const double dt = double(now - last) / freq;
      // An early pass sleeps for the rest of the frame, cut to whole milliseconds: 10 ms after the
      // last frame 6.67 ms remain, so it sleeps 6 and later passes wait out the rest with a delay
      // of 0.
      if (dt < 1.0 / 60) {
        SDL_Delay(Uint32((1.0 / 60 - dt) * 1000));
        continue;
      }
      // Counted from now and not from last + 1/60, so a late frame is not made up by a quick one
      // after it.
      last = now;
      frame();
      ++*presents;
    }
  };
  long presents = 0;
  // One second outside the measurement takes in the window's appearance and the first presents;
  // the count then starts over.
  loop(1.0, &presents);
  presents = 0;
  const double cpu0 = cpuSeconds();
  const long switches0 = voluntarySwitches();
  const double wall0 = wallSeconds();
  loop(seconds, &presents);
  const double wall = wallSeconds() - wall0;
  IdleFigures f;
  f.cpuPercent = 100.0 * (cpuSeconds() - cpu0) / wall;
  f.presentsPerSecond = double(presents) / wall;
  // Each present clears the whole frame, so the share is 1. The loop, malloc and commit figures
  // keep their zeros.
  f.redrawnShare = 1.0;
  f.wakeupsPerSecond = double(voluntarySwitches() - switches0) / wall;
  *cpu = f.cpuPercent;
  printRow("anchor SDL2 loop", f, f.cpuPercent);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

int idleRow(const Screen* screen, double seconds, double anchorCpu, bool trace) {
  SDL_Window* window = openWindow();
  if (!window) return 1;
  GameOptions options = playingSave();
  // Without a screen the returning-player flags stay unwritten and the title comes up, though the
  // money and counts of playingSave() are still stored.
  options.returningPlayer = screen != nullptr;
  // Starts at today's time and not at the fixed default, so that useSystemClock() below does not
  // throw the game's dates far off.
  options.startTime = double(std::time(nullptr));
  options.seed = 28;  // the same walk in every run, so runs compare
  int code = 0;
  {
    // Lives in its own block so that the game is gone before SDL_DestroyWindow() and SDL_Quit()
    // run.
    Game game(options);
    auto& director = engine::Director::getInstance();
    director.setRenderer(desktop::createWindowRenderer(window));
    if (screen) screen->enter(game);
    game.seconds(20.0);  // fades and openings over, pictures of a walk cycle or two loaded
    engine::WallClock::useSystemClock();
    engine::Application* app = engine::Application::getInstance();
    engine::Renderer* renderer = director.getRenderer();
    if (!app || !renderer) {
      code = 1;
    } else {
      desktop::runFrameLoop(window, *app, 2.0);
      auto& store = engine::Settings::getInstance();
      // The wall clock is read last here and first after the loop, which keeps it tight around the
      // measured time.
      const double cpu0 = cpuSeconds();
      const long switches0 = voluntarySwitches();
      const std::uint64_t presents0 = renderer->presentedFrames();
      const std::uint64_t pixels0 = renderer->redrawnPixels();
      const std::uint64_t commits0 = store.commitCount();
      const Counts counts0 = counts();
      const double wall0 = wallSeconds();
      desktop::LoopStats stats;
      desktop::runFrameLoop(window, *app, seconds, &stats);
      const double wall = wallSeconds() - wall0;
      const Counts spent = counts() - counts0;
      IdleFigures f;
      f.cpuPercent = 100.0 * (cpuSeconds() - cpu0) / wall;
      f.presentsPerSecond = double(renderer->presentedFrames() - presents0) / wall;
      f.wakeupsPerSecond = double(voluntarySwitches() - switches0) / wall;
      f.loopWakesPerSecond = double(stats.wakeups) / wall;
      // The malloc count already includes operator new, so cxxAllocations is not added. No frames
      // gives 0.
      f.mallocsPerFrame = stats.frames ? double(spent.mallocs) / double(stats.frames) : 0.0;
      f.commitsPerSecond = double(store.commitCount() - commits0) / wall;
      const double presents = double(renderer->presentedFrames() - presents0);
      // Pixels per present over pixels per canvas: on 640 x 1136 = 727040 pixels, 100 presents
      // that redraw 7270400 in all give 0.1.
      f.redrawnShare = presents > 0 ? double(renderer->redrawnPixels() - pixels0) / presents /
                                          (double(renderer->pixelWidth()) * renderer->pixelHeight())
                                    : 0.0;
      printRow(screen ? screen->name : "title still", f, anchorCpu);
      // Tracing waits until the row is printed, so its cost stays out of the figures; the flush
      // puts the row ahead of the stacks on stderr.
      if (trace) {
        std::fflush(stdout);
        traceAllocations(true);
        desktop::runFrameLoop(window, *app, 1.0);
        traceAllocations(false);
      }
    }
    director.setRenderer(nullptr);  // before its window
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return code;
}

}  // namespace bench

namespace bench {

namespace {

// Milliseconds since `from`.
double msSince(double from) { return (wallSeconds() - from) * 1e3; }

}  // namespace

int windowStartRow(bool audioOnWorker, int* ms) {
  // Taken before the window opens, so SDL's own start-up counts in the result.
  const double start = wallSeconds();
  SDL_Window* window = openWindow();
  if (!window) return 1;
  char dir[] = "/tmp/zarnet-start-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  desktop::Options options;
  options.noJvm = true;
  options.savePath = std::string(dir) + "/save.db";
  options.assetDir = ZARNET_ASSET_DIR;
  int code = 0;
  {
    desktop::Host host(options);
    host.configure(true);
    auto& store = engine::Settings::getInstance();
    store.setBoolForKey("is_not_first_now_key", true);  // a returning player: home comes first
    store.setBoolForKey("key_is_first_wake_setting_music", true);
    if (audioOnWorker) {
      engine::SimpleAudio::getInstance().setDevice(
          std::make_unique<engine::BackgroundAudioDevice>());
    } else {
      engine::SimpleAudio::getInstance().setDevice(engine::createDefaultAudioDevice());
    }
    desktop::Host::configureDirector();
    auto& director = engine::Director::getInstance();
    director.setRenderer(desktop::createWindowRenderer(window));
    engine::Application* app = host.createApplication();
    {
      engine::Settings::Group group;
      app->applicationDidFinishLaunching();
    }
    director.startAnimation();
    engine::Renderer* renderer = director.getRenderer();
    // Frames until one showing the home screen has been presented.
    while (msSince(start) < 10000) {
      desktop::runFrameLoop(window, *app, 0.02);  // a frame or so
      engine::Scene* scene = director.getRunningScene();
      // The game's screen is the first child of the running scene. A presented frame alone would
      // not do, since an earlier screen can supply it. If home does not come, the loop ends after
      // ten seconds and *ms reads a little above 10000.
      const bool home = scene && !scene->getChildren().empty() &&
                        dynamic_cast<HomeScene*>(scene->getChildren().front()) != nullptr;
      if (home && renderer && renderer->presentedFrames() > 0) break;
    }
    *ms = static_cast<int>(msSince(start));
    // Closes the settings store while its directory still exists; remove_all() below deletes the
    // save.
    host.shutdown();
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return code;
}

// The floor for windowStartRow(): the same window, a software renderer and one cleared frame,
// timed from the same starting point.
int windowAnchorRow(int* ms) {
  const double start = wallSeconds();
  SDL_Window* window = openWindow();
  if (!window) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return 1;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_SetRenderDrawColor(renderer, 250, 200, 210, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  *ms = static_cast<int>(msSince(start));
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace bench
