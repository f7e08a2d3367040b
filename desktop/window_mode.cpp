#include "desktop/window_mode.h"

#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "desktop/host.h"
#include "desktop/x11_window.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/settings.h"

namespace desktop {

namespace {

// How long a message shown before any game runs stays up unanswered.
constexpr double kMessageSeconds = 5.0;

// The largest size of the canvas' aspect that fits the usable screen area.
void fitWindow(int& w, int& h) {
  w = kFrameWidth;
  h = kFrameHeight;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  double scale = std::min({1.0, usable.w * 0.95 / kFrameWidth, usable.h * 0.95 / kFrameHeight});
  w = std::max(1, int(kFrameWidth * scale));
  h = std::max(1, int(kFrameHeight * scale));
}

// A point of the window in design units.
engine::Vec2 windowToDesign(SDL_Window* window, int x, int y) {
  int w = 1, h = 1;
  SDL_GetWindowSize(window, &w, &h);
  engine::Vec2 frame(float(x) * kFrameWidth / float(w), float(y) * kFrameHeight / float(h));
  return engine::Director::getInstance().frameToDesign(frame);
}

// Longest sleep with nothing due: a few wake-ups a second at most.
constexpr double kLongestSleep = 0.5;
// A stall (a dragged window) longer than this is not one huge step.
constexpr double kLongestStep = 0.25;
// A gap between frames this long (the machine asleep, the process stopped) is
// time away, as if the game had gone to the background at its last frame.
constexpr double kAwayAfter = 3.0;

// The longest the loop goes without asking SDL for what its own sources bring
// (signals, input methods) while it sleeps on the display's socket.
constexpr double kPumpAtLeastEvery = 0.5;

// Written by posted work to end a sleep on the display's socket. One for the
// process, never closed: a thread that posts as a loop ends cannot write into
// a descriptor that has since been reused.
int wakeUpFd() {
  static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}

// Seconds that also run while the machine sleeps, unlike SDL's counter.
double bootSeconds() {
  timespec t{};
  clock_gettime(CLOCK_BOOTTIME, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class WindowLoop {
 public:
  explicit WindowLoop(SDL_Window* window)
      : window_(window), display_(window), wakeFd_(wakeUpFd()) {}

  void run(engine::Application& app, double seconds, LoopStats* stats) {
    auto& director = engine::Director::getInstance();
    const double freq = double(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    last_ = start;
    auto since = [freq](Uint64 from) { return double(SDL_GetPerformanceCounter() - from) / freq; };
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    if (wakeEvent != Uint32(-1)) {
      // Posted work (an HTTP answer) ends the sleep; SDL_PushEvent is thread-safe.
      director.setWakeUp([wakeEvent, fd = wakeFd_] {
        SDL_Event e{};
        e.type = wakeEvent;
        SDL_PushEvent(&e);
        if (fd >= 0) eventfd_write(fd, 1);  // a sleep on the display's socket
      });
    }
    LoopStats counted;
    while (!quit_ && !director.isEnded() && since(start) < seconds) {
      if (!background_ && shownAt_ > 0 && bootSeconds() - shownAt_ > kAwayAfter) {
        awayDuringStall(app);
      }
      const double interval =
          director.getAnimationInterval() > 0 ? director.getAnimationInterval() : 1.0 / 60;
      const double due = wanted_ ? 0.0 : director.secondsUntilNextFrame();
      // The next frame, in seconds after the last one.
      const double at = std::max(interval, std::min(due, kLongestSleep));
      const double elapsed = since(last_);
      // Within a millisecond is on time: waits are in whole milliseconds.
      if (elapsed + 0.001 >= at) {
        frame(std::min(elapsed, std::max(kLongestStep, due)));
        ++counted.frames;
        continue;
      }
      SDL_Event e;
      const int ms = std::max(1, int(std::lround((at - elapsed) * 1000)));
      bool got = false;
      if (due < interval) {
        // A frame is due at the next tick whatever comes, so the sleep asks
        // the display for events once, not on every turn of a wait.
        got = sleepUntilTick(ms, &e);
      } else {
        got = SDL_WaitEventTimeout(&e, ms) != 0;
      }
      ++counted.wakeups;
      if (!got) continue;
      // Time idled away reaches the game before the input does, so an action
      // the input starts begins with a frame's step, not the idle time.
      const double idle = since(last_);
      if (!wanted_ && idle > interval) {
        frame(std::min(idle, std::max(kLongestStep, due)));
        ++counted.frames;
      }
      do {
        engine::Settings::Group saveGroup;  // one event, one commit
        handle(e, app);
      } while (!quit_ && SDL_PollEvent(&e));
      wanted_ = true;
    }
    director.setWakeUp(nullptr);
    if (stats) *stats = counted;
    // Closing the window is the end of a session as a phone sees it: the game
    // saves its time away and schedules its reminders first. (A game that ends
    // itself has done that already.)
    if (quit_ && !background_ && !director.isEnded()) {
      engine::Settings::Group saveGroup;
      app.applicationDidEnterBackground();
    }
  }

 private:
  engine::Vec2 toDesign(int x, int y) const { return windowToDesign(window_, x, y); }

  // Sleeps up to ms, on the display's socket where there is one, so that a
  // tick with nothing come costs one call and SDL is only asked when
  // something did; true with the first event.
  bool sleepUntilTick(int ms, SDL_Event* e) {
    if (display_.fd() < 0) {
      SDL_Delay(Uint32(ms));
      return SDL_PollEvent(e) != 0;
    }
    if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && !display_.queued()) {
      pollfd fds[2] = {{display_.fd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      const int ready = poll(fds, wakeFd_ >= 0 ? 2 : 1, ms);
      if (wakeFd_ >= 0 && (fds[1].revents & POLLIN)) {
        eventfd_t drained = 0;
        eventfd_read(wakeFd_, &drained);
      }
      // ready < 0: a signal, which SDL turns into an event.
      if (ready == 0 && bootSeconds() - pumpedAt_ < kPumpAtLeastEvery) return false;
    }
    pumpedAt_ = bootSeconds();
    return SDL_PollEvent(e) != 0;
  }

  void handle(const SDL_Event& e, engine::Application& app) {
    auto& input = engine::Director::getInstance().getEventDispatcher();
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          touching_ = true;
          input.dispatchTouchBegan(0, toDesign(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (touching_) input.dispatchTouchMoved(0, toDesign(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && touching_) {
          touching_ = false;
          input.dispatchTouchEnded(0, toDesign(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        input.dispatchScroll(toDesign(mx, my), wheelNotches(e.wheel));
        break;
      }
      case SDL_KEYDOWN:
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK ||
                              e.key.keysym.sym == SDLK_BACKSPACE)) {
          input.dispatchKeyPressed(engine::KeyCode::BACK);
          input.dispatchKeyReleased(engine::KeyCode::BACK);
        }
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // What the window showed is gone: the next frame is drawn whole.
          if (auto* renderer = engine::Director::getInstance().getRenderer()) {
            renderer->invalidate();
          }
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) exposed_ = true;
        // Some window managers only unmap a minimised window, so hidden counts
        // too; but X11 hides and shows a new window once before it is exposed.
        if ((e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
             e.window.event == SDL_WINDOWEVENT_HIDDEN) &&
            exposed_ && !background_) {
          background_ = true;
          if (touching_) input.dispatchTouchCancelled(0);
          touching_ = false;
          app.applicationDidEnterBackground();
        } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                   background_) {
          background_ = false;
          app.applicationWillEnterForeground();
          shownAt_ = bootSeconds();  // the time minimised was time away already
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          quit_ = true;
        }
        break;
      default:
        break;
    }
  }

  void frame(double dt) {
    last_ = SDL_GetPerformanceCounter();
    wanted_ = false;
    const double began = bootSeconds();
    const std::int64_t beganWall = engine::WallClock::now();
    engine::Director::getInstance().mainLoop(dt);
    // From the frame's start, so a stop within it counts; but the first
    // frame's loading is no time away.
    const bool first = shownAt_ == 0;
    shownAt_ = first ? bootSeconds() : began;
    shownWall_ = first ? engine::WallClock::now() : beganWall;
  }

  // The game is told it went to the background at its last frame and is back
  // now, so the stall is paid (or not) as time away is, and only once.
  void awayDuringStall(engine::Application& app) {
    engine::log("host", "%.1f s without a frame: time away", bootSeconds() - shownAt_);
    if (touching_) engine::Director::getInstance().getEventDispatcher().dispatchTouchCancelled(0);
    touching_ = false;
    const std::int64_t left = shownWall_;
    engine::WallClock::setSource([left] { return double(left); });
    {
      engine::Settings::Group saveGroup;
      app.applicationDidEnterBackground();
    }
    engine::WallClock::useSystemClock();
    {
      engine::Settings::Group saveGroup;
      app.applicationWillEnterForeground();
    }
    last_ = SDL_GetPerformanceCounter();
    shownAt_ = bootSeconds();
    wanted_ = true;
  }

  SDL_Window* window_;
  X11Events display_;
  int wakeFd_;
  double pumpedAt_ = 0;  // boot-clock time SDL was last asked for events
  Uint64 last_ = 0;
  double shownAt_ = 0;          // boot-clock time the last frame began
  std::int64_t shownWall_ = 0;  // wall time the last frame began
  bool wanted_ = true;          // input or an exposed window: a frame at the next tick
  bool quit_ = false;
  bool touching_ = false;
  bool background_ = false;
  bool exposed_ = false;
};

// A message box in a window of its own, for a copy that cannot play. It
// closes with OK, the back key or the window, and by itself after a few
// seconds, so an unattended start still ends.
void sayInWindow(const std::string& message) {
  int w = 0, h = 0;
  fitWindow(w, h);
  SDL_Window* window = SDL_CreateWindow("Zarnet", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                        h, SDL_WINDOW_SHOWN);
  if (!window) return;
  auto& director = engine::Director::getInstance();
  Host::configureDirector();
  director.setRenderer(createWindowRenderer(window));
  engine::Scene* scene = engine::Scene::create();
  director.runWithScene(scene);
  director.startAnimation();
  director.mainLoop(0);  // the scene runs from its first frame
  showAlertOverlay(message, "Zarnet");
  auto& input = director.getEventDispatcher();
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 start = SDL_GetPerformanceCounter();
  Uint64 last = start;
  bool quit = false;
  auto toDesign = [window](int x, int y) { return windowToDesign(window, x, y); };
  while (!quit && scene->getChildByName("alert_overlay") &&
         double(SDL_GetPerformanceCounter() - start) / double(freq) < kMessageSeconds) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT ||
          (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
        quit = true;
      } else if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                               e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        // Only changes are drawn: what the window lost is drawn again whole.
        if (auto* renderer = director.getRenderer()) renderer->invalidate();
      } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        input.dispatchTouchBegan(0, toDesign(e.button.x, e.button.y));
      } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
        input.dispatchTouchEnded(0, toDesign(e.button.x, e.button.y));
      } else if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                 (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK ||
                  e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_RETURN)) {
        input.dispatchKeyPressed(engine::KeyCode::BACK);
        input.dispatchKeyReleased(engine::KeyCode::BACK);
      }
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    director.mainLoop(std::min(double(now - last) / double(freq), 0.25));
    last = now;
    SDL_Delay(16);
  }
  engine::Director::reset();  // the renderer goes before its window
  SDL_DestroyWindow(window);
}

}  // namespace

void runFrameLoop(SDL_Window* window, engine::Application& app, double seconds, LoopStats* stats) {
  WindowLoop(window).run(app, seconds, stats);
}

float wheelNotches(const SDL_MouseWheelEvent& wheel) {
  // Touchpads send fractions of a notch.
  float dy = wheel.preciseY;
  if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
  // Wheel towards the user reads further down the list: content moves up.
  return -dy;
}

int runWindow(const Options& options) {
  // The window shows the changed rectangles of a canvas: X11's shared-memory
  // framebuffer copies just those, where a GL-backed one (Mesa's software GL
  // without a GPU) redraws the whole window at every present. SDL_FRAMEBUFFER_ACCELERATION
  // in the environment still decides.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "zarnet: cannot start the display: %s\n", SDL_GetError());
    return 1;
  }
  int code = 0;
  {
    Host host(options);
    if (!host.configure(true)) {
      std::fprintf(stderr, "zarnet: %s (%s)\n", kSaveInUseMessage, savePathOf(options).c_str());
      sayInWindow(kSaveInUseMessage);
      SDL_Quit();
      return 1;
    }
    // SDL's device scan takes about 90 ms where there is no sound card.
    engine::SimpleAudio::getInstance().setDevice(std::make_unique<engine::BackgroundAudioDevice>());
    int w = 0, h = 0;
    fitWindow(w, h);
    SDL_Window* window = SDL_CreateWindow("Zarnet", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          w, h, SDL_WINDOW_SHOWN);
    if (!window) {
      std::fprintf(stderr, "zarnet: cannot open a window: %s\n", SDL_GetError());
      code = 1;
    } else {
      Host::configureDirector();
      engine::Director::getInstance().setRenderer(createWindowRenderer(window));
      engine::setMessageBoxPresenter(showAlertOverlay);
      engine::Application* app = host.createApplication();
      {
        engine::Settings::Group saveGroup;
        app->applicationDidFinishLaunching();
      }
      engine::Director::getInstance().startAnimation();
      runFrameLoop(window, *app);
      engine::setMessageBoxPresenter(nullptr);
      host.shutdown();  // the renderer goes with the director, before its window
      SDL_DestroyWindow(window);
    }
  }
  SDL_Quit();
  return code;
}

}  // namespace desktop
