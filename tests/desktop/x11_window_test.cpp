// The window's own X11 present, on a real X server (Xvfb): what the window
// shows is the canvas, pixel for pixel, after partial frames and resizes.
#include "desktop/x11_window.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/director.h"
#include "engine/headless.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "tests/engine/render_fixture.h"

// Last: X11's macros (None, Bool, Status) would rename what the lines above declare.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace desktop {
namespace {

// An Xvfb of this test's own, on a display it chooses free itself.
class PrivateXServer {
 public:
  PrivateXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x1200x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it takes connections.
    char buffer[16] = {};
    std::size_t got = 0;
    while (got < sizeof buffer - 1) {
      const ssize_t n = read(fds[0], buffer + got, sizeof buffer - 1 - got);
      if (n <= 0) break;
      got += std::size_t(n);
      if (buffer[got - 1] == '\n') break;
    }
    close(fds[0]);
    if (got > 0 && buffer[got - 1] == '\n') {
      char name[24];
      std::snprintf(name, sizeof name, ":%.*s", int(got - 1), buffer);
      display_ = std::string(name);
    }
  }
  ~PrivateXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& display() const { return display_; }  // empty: no server

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Every pixel of the window, as the X server has it, against the canvas.
bool windowShowsCanvas(SDL_Window* window, engine::Renderer& renderer, std::string* why) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return false;
  Display* display = info.info.x11.display;
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, unsigned(renderer.pixelWidth()),
                            unsigned(renderer.pixelHeight()), AllPlanes, ZPixmap);
  if (!image) return false;
  bool same = true;
  for (int y = 0; same && y < renderer.pixelHeight(); ++y) {
    for (int x = 0; same && x < renderer.pixelWidth(); ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const engine::Color4B c = renderer.pixelAt(x, y);
      if (((p >> 16) & 0xFF) != c.r || ((p >> 8) & 0xFF) != c.g || (p & 0xFF) != c.b) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): window %06lx, canvas %02x%02x%02x", x, y,
                      p & 0xFFFFFF, c.r, c.g, c.b);
        *why = text;
        same = false;
      }
    }
  }
  XDestroyImage(image);
  return same;
}

// Runs in a child of its own (SDL on another display than the suite's); the
// exit status is the number of the first check that failed.
int playOnDisplay() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 10;
  int failed = 0;
  {
    engine::HeadlessOptions options;
    options.render = false;
    engine::HeadlessDriver driver(options);
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 320, 568, SDL_WINDOW_SHOWN);
    if (!window) return 11;
    auto owned = openX11Pixels(window);
    engine::Renderer::WindowPixels* pixels = owned.get();
    if (!pixels) return 12;  // Xvfb has MIT-SHM and a 24-bit TrueColor visual
    auto& director = engine::Director::getInstance();
    director.setRenderer(engine::Renderer::createForWindow(window, std::move(owned)));
    engine::Renderer* renderer = director.getRenderer();
    if (!renderer) return 13;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::block(0.f, 0.f, 320.f, 568.f, engine::Color3B{200, 180, 190}));
    engine::Sprite* mover = engine::block(20.f, 20.f, 60.f, 60.f, engine::Color3B{0, 255, 0});
    scene->addChild(mover);
    director.runWithScene(scene);
    std::string why;
    // The display has drawn a show once it has told us it read it.
    auto check = [&](int step) {
      pixels->waitUntilRead();
      if (!failed && !windowShowsCanvas(window, *renderer, &why)) {
        std::fprintf(stderr, "step %d: %s\n", step, why.c_str());
        failed = step;
      }
    };
    driver.stepFrames(2);
    check(1);
    mover->setPosition(100.f, 300.f);  // a partial frame: two small rectangles
    driver.stepFrames(1);
    if (renderer->redrawnRects().size() != 2) failed = failed ? failed : 2;
    check(3);
    SDL_SetWindowSize(window, 160, 284);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info)) XSync(info.info.x11.display, False);
    renderer->invalidate();  // as the window loop does on SIZE_CHANGED
    driver.stepFrames(1);
    if (renderer->pixelWidth() != 160) failed = failed ? failed : 4;
    check(5);
    mover->setPosition(30.f, 400.f);
    driver.stepFrames(1);
    check(6);
    director.setRenderer(nullptr);  // before its window
    SDL_DestroyWindow(window);
  }
  SDL_Quit();
  return failed;
}

TEST(X11WindowTest, TheWindowShowsTheCanvasThroughItsOwnSharedMemory) {
#ifdef ZARNET_TEST_EMULATED
  GTEST_SKIP() << "a host X server and SysV shared memory under an emulator";
#endif
  PrivateXServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start (scripts/install-deps.sh)";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    std::fflush(stderr);
    _exit(playOnDisplay());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the first failed check (stderr says where)";
}

// SDL's road where the window is not on X11 (the suite's dummy display).
TEST(X11WindowTest, OtherDisplaysDrawThroughSdlsWindowSurface) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    engine::HeadlessOptions options;
    options.render = false;
    engine::HeadlessDriver driver(options);
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    EXPECT_EQ(openX11Pixels(window), nullptr);
    engine::Director::getInstance().setRenderer(createWindowRenderer(window));
    ASSERT_NE(engine::Director::getInstance().getRenderer(), nullptr);
    engine::Director::getInstance().setRenderer(nullptr);
    SDL_DestroyWindow(window);
  }
  SDL_Quit();
}

}  // namespace
}  // namespace desktop
