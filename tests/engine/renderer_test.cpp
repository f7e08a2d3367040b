#include "engine/renderer.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "render_fixture.h"

namespace engine {
namespace {

using RendererTest = RenderTest;

constexpr Color3B kRed{255, 0, 0};
constexpr Color3B kGreen{0, 255, 0};
constexpr Color3B kBlue{0, 0, 255};
constexpr Color4B kRed4{255, 0, 0, 255};
constexpr Color4B kGreen4{0, 255, 0, 255};
constexpr Color4B kBlue4{0, 0, 255, 255};

TEST_F(RendererTest, LetterboxesTheDesignAreaWithShowAll) {
  // Taller than 320 x 568 at scale 2: black bars of 72 pixels above and below.
  start(640, 1280);
  scene()->addChild(block(0.f, 0.f, 320.f, 568.f, Color3B::WHITE));
  frames(1);
  EXPECT_EQ(renderer().pixelWidth(), 640);
  EXPECT_EQ(renderer().pixelHeight(), 1280);
  EXPECT_TRUE(near(renderer().pixelAt(320, 70), Color4B::BLACK));
  EXPECT_TRUE(near(renderer().pixelAt(320, 74), Color4B::WHITE));
  EXPECT_TRUE(near(renderer().pixelAt(320, 1205), Color4B::WHITE));
  EXPECT_TRUE(near(renderer().pixelAt(320, 1209), Color4B::BLACK));

  // Wider: bars left and right; design (0, 0) maps to the bottom-left of the area.
  start(1000, 1136);
  scene()->addChild(block(0.f, 0.f, 10.f, 10.f, kRed));
  frames(1);
  EXPECT_TRUE(near(renderer().pixelAt(179, 1130), Color4B::BLACK));
  EXPECT_TRUE(near(renderer().pixelAt(182, 1130), kRed4));

  // What a scene places beside or beyond the canvas stays inside the bars' black.
  scene()->addChild(block(-40.f, 100.f, 30.f, 30.f, kGreen));
  scene()->addChild(block(330.f, 100.f, 30.f, 30.f, kBlue));
  frames(1);
  EXPECT_TRUE(near(renderer().pixelAt(120, 900), Color4B::BLACK));
  EXPECT_TRUE(near(renderer().pixelAt(880, 900), Color4B::BLACK));
  start(640, 1280);
  scene()->addChild(block(100.f, -30.f, 30.f, 28.f, kGreen));
  frames(1);
  EXPECT_TRUE(near(renderer().pixelAt(230, 1250), Color4B::BLACK));
}

TEST_F(RendererTest, DrawOrderFollowsLocalThenGlobalZ) {
  Node* parent = block(100.f, 100.f, 40.f, 40.f, kRed);
  parent->addChild(block(0.f, 0.f, 20.f, 20.f, kGreen), -1);  // under its parent
  parent->addChild(block(20.f, 20.f, 20.f, 20.f, kBlue), 1);  // over it
  scene()->addChild(parent);
  // Siblings: the later one is on top unless its local or global z says otherwise.
  Sprite* lowGlobal = block(200.f, 100.f, 40.f, 40.f, kGreen);
  lowGlobal->setGlobalZOrder(1.f);
  scene()->addChild(lowGlobal);
  scene()->addChild(block(200.f, 100.f, 40.f, 40.f, kBlue));
  Sprite* deepChild = block(0.f, 0.f, 40.f, 40.f, kRed);  // deep in the tree, global z 2
  deepChild->setGlobalZOrder(2.f);
  Node* holder = Node::create();
  holder->addChild(deepChild);
  holder->setPosition(200.f, 200.f);
  scene()->addChild(holder, -5);
  scene()->addChild(block(200.f, 200.f, 40.f, 40.f, kBlue));
  frames(1);
  EXPECT_TRUE(near(at(105.f, 105.f), kRed4)) << at(105.f, 105.f);
  EXPECT_TRUE(near(at(135.f, 135.f), kBlue4));
  EXPECT_TRUE(near(at(220.f, 120.f), kGreen4)) << "global z 1 over tree order";
  EXPECT_TRUE(near(at(220.f, 220.f), kRed4)) << "global z 2 over local z";
}

TEST_F(RendererTest, ScaleAppliesToPicturesAndChildren) {
  picture("white.png", 20, 20, Color4B::WHITE);
  Node* holder = Node::create();
  holder->setScale(2.f);
  holder->setPosition(100.f, 100.f);
  Sprite* sprite = Sprite::create("white.png");  // 10 x 10 units, doubled
  sprite->setAnchorPoint(Vec2());
  sprite->setColor(kGreen);
  holder->addChild(sprite);
  holder->addChild(block(10.f, 0.f, 5.f, 5.f, kRed));  // at (120, 100), 10 x 10
  scene()->addChild(holder);
  frames(1);
  EXPECT_TRUE(near(at(101.f, 119.f), kGreen4)) << at(101.f, 119.f);
  EXPECT_TRUE(near(at(121.f, 119.f), Color4B::BLACK));
  EXPECT_TRUE(near(at(129.f, 109.f), kRed4)) << at(129.f, 109.f);
  EXPECT_TRUE(near(at(131.f, 109.f), Color4B::BLACK));
}

TEST_F(RendererTest, InvisibleNodesSkipTheirSubtree) {
  Node* hidden = block(50.f, 50.f, 40.f, 40.f, kRed);
  hidden->addChild(block(50.f, 0.f, 40.f, 40.f, kGreen));
  hidden->setVisible(false);
  scene()->addChild(hidden);
  frames(1);
  EXPECT_TRUE(near(at(60.f, 60.f), Color4B::BLACK));
  EXPECT_TRUE(near(at(110.f, 60.f), Color4B::BLACK));
}

TEST_F(RendererTest, ScrollViewClipsAndDrawsAsOneGroup) {
  scene()->addChild(block(0.f, 0.f, 320.f, 568.f, Color3B{40, 40, 40}));  // background
  ScrollView* list = ScrollView::create(Size(200.f, 100.f));
  list->setPosition(60.f, 200.f);
  list->setContentSize(Size(200.f, 400.f));
  // A row taller and wider than the window; global z -1 like the screens' menus:
  // it stays inside the group, above the background drawn before the list.
  Sprite* row = block(-50.f, -50.f, 300.f, 500.f, kBlue);
  row->setGlobalZOrder(-1.f);
  list->addChild(row);
  Sprite* top = block(20.f, 20.f, 20.f, 20.f, kRed);
  list->addChild(top, -1);  // local z inside the group still counts
  list->addChild(block(20.f, 20.f, 10.f, 10.f, kGreen));
  scene()->addChild(list);
  scene()->addChild(block(240.f, 280.f, 40.f, 40.f, kGreen));  // over the list's corner
  frames(1);
  EXPECT_TRUE(near(at(100.f, 250.f), kBlue4)) << at(100.f, 250.f);
  EXPECT_TRUE(near(at(61.f, 201.f), kBlue4));
  EXPECT_TRUE(near(at(259.f, 299.f), kGreen4));  // the later sibling on top
  EXPECT_TRUE(near(at(59.f, 250.f), Color4B{40, 40, 40, 255})) << "clipped left";
  EXPECT_TRUE(near(at(100.f, 301.f), Color4B{40, 40, 40, 255})) << "clipped above";
  EXPECT_TRUE(near(at(100.f, 199.f), Color4B{40, 40, 40, 255})) << "clipped below";
  EXPECT_TRUE(near(at(85.f, 225.f), kGreen4));
  // Inside the group: global z first (the row at -1 lowest), then local z (red under green).
  EXPECT_TRUE(near(at(95.f, 235.f), kRed4));

  // Scrolled: the content moves, the window stays.
  list->setContentOffset(Vec2(0.f, -300.f));
  frames(1);
  EXPECT_TRUE(near(at(85.f, 225.f), kBlue4));
  EXPECT_TRUE(near(at(100.f, 199.f), Color4B{40, 40, 40, 255}));
}

TEST_F(RendererTest, FadeDarkensOverEverything) {
  scene()->addChild(block(0.f, 0.f, 320.f, 568.f, Color3B::WHITE));
  Scene* next = Scene::create();
  next->addChild(block(0.f, 0.f, 320.f, 568.f, kRed));
  director().replaceScene(next, 1.f);
  frames(16);  // about half of the first half
  const Color4B darkening = at(160.f, 284.f);
  EXPECT_GT(darkening.r, 60);
  EXPECT_LT(darkening.r, 200);
  EXPECT_EQ(darkening.r, darkening.b);  // still the white scene, dimmed
  frames(14);                           // the midpoint: black
  EXPECT_LT(at(160.f, 284.f).r, 20);
  frames(16);  // lightening the incoming scene
  const Color4B lightening = at(160.f, 284.f);
  EXPECT_GT(lightening.r, 60);
  EXPECT_LT(lightening.r, 200);
  EXPECT_EQ(lightening.b, 0);
  frames(20);
  EXPECT_TRUE(near(at(160.f, 284.f), kRed4));
}

TEST_F(RendererTest, SavesTheFrameAsPng) {
  scene()->addChild(block(0.f, 0.f, 160.f, 568.f, kGreen));
  frames(1);
  const std::string path = assetPath("shot.png");
  ASSERT_TRUE(renderer().savePng(path));
  Texture* shot = Texture::createFromFile(path);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->pixelWidth(), 640);
  EXPECT_EQ(shot->pixelHeight(), 1136);
  EXPECT_FALSE(renderer().savePng(assetPath("no/such/dir/shot.png")));
  EXPECT_TRUE(driver().screenshot(assetPath("driver.png")));
  EXPECT_TRUE(std::filesystem::exists(assetPath("driver.png")));
}

TEST(RendererOffscreenTest, RejectsEmptySize) {
  EXPECT_EQ(Renderer::createOffscreen(0, 100), nullptr);
  EXPECT_EQ(Renderer::createForWindow(nullptr), nullptr);
}

// The host's window mode, on SDL's dummy video driver (no display).
class RendererWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    HeadlessOptions options;
    options.render = false;
    driver_ = std::make_unique<HeadlessDriver>(options);
    window_ = SDL_CreateWindow("test", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    Director::getInstance().setRenderer(nullptr);  // before its window
    if (window_) SDL_DestroyWindow(window_);
    driver_.reset();
    SDL_Quit();
  }

  // The director draws with this one from now on.
  Renderer* use(std::unique_ptr<Renderer> renderer) {
    Director::getInstance().setRenderer(std::move(renderer));
    return Director::getInstance().getRenderer();
  }
  // A pink field and a green square that moves.
  Sprite* playScene() {
    Scene* scene = Scene::create();
    scene->addChild(block(0.f, 0.f, 320.f, 568.f, Color3B{200, 180, 190}));
    Sprite* mover = block(20.f, 20.f, 60.f, 60.f, kGreen);
    scene->addChild(mover);
    Director::getInstance().runWithScene(scene);
    return mover;
  }
  // Every pixel of the window surface against the canvas.
  bool surfaceShowsCanvas(const Renderer& renderer) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->w != renderer.pixelWidth() || surface->h != renderer.pixelHeight()) {
      return false;
    }
    for (int y = 0; y < surface->h; ++y) {
      for (int x = 0; x < surface->w; ++x) {
        Uint8 r = 0, g = 0, b = 0;
        Uint32 p = 0;
        std::memcpy(&p, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
        SDL_GetRGB(p, surface->format, &r, &g, &b);
        const Color4B c = renderer.pixelAt(x, y);
        if (c.r != r || c.g != g || c.b != b) return false;
      }
    }
    return true;
  }
  // As the window loop does on SIZE_CHANGED.
  void resize(Renderer& renderer, int w, int h) {
    SDL_SetWindowSize(window_, w, h);
    renderer.invalidate();
  }

  HeadlessDriver& driver() { return *driver_; }
  SDL_Window* window() { return window_; }

 private:
  std::unique_ptr<HeadlessDriver> driver_;
  SDL_Window* window_ = nullptr;
};

// Whatever renderer SDL gives the window, frames draw and can be captured.
TEST_F(RendererWindowTest, DrawsIntoAWindowAndCapturesTheFrame) {
  Renderer* renderer = use(Renderer::createForWindow(window()));
  ASSERT_NE(renderer, nullptr);
  Scene* scene = Scene::create();
  scene->addChild(block(0.f, 0.f, 160.f, 568.f, kGreen));
  Director::getInstance().runWithScene(scene);
  driver().stepFrames(2);
  EXPECT_EQ(renderer->pixelWidth(), 320);  // design 320 x 568 at a pixel per unit
  testing_support::TempDir dir;
  ASSERT_TRUE(renderer->savePng(dir.file("window.png")));
  EXPECT_TRUE(near(renderer->pixelAt(40, 300), kGreen4)) << renderer->pixelAt(40, 300);
  EXPECT_TRUE(near(renderer->pixelAt(280, 300), Color4B::BLACK));
}

// What the window shows is the canvas, also after a resize makes SDL replace
// the window's surface (the canvas may be drawn in that surface itself).
TEST_F(RendererWindowTest, TheWindowShowsTheCanvasAcrossAResize) {
  Renderer* renderer = use(Renderer::createForWindow(window()));
  ASSERT_NE(renderer, nullptr);
  Sprite* mover = playScene();
  driver().stepFrames(2);
  EXPECT_TRUE(surfaceShowsCanvas(*renderer));
  mover->setPosition(100.f, 300.f);
  driver().stepFrames(1);
  EXPECT_TRUE(surfaceShowsCanvas(*renderer));
  resize(*renderer, 160, 284);
  driver().stepFrames(1);
  EXPECT_EQ(renderer->pixelWidth(), 160);
  EXPECT_TRUE(surfaceShowsCanvas(*renderer));
  mover->setPosition(30.f, 400.f);
  driver().stepFrames(1);
  EXPECT_TRUE(surfaceShowsCanvas(*renderer));
  EXPECT_TRUE(near(renderer->pixelAt(30, (568 - 420) / 2), kGreen4));
  // Resized away and back between two frames: a new surface of the old size.
  SDL_SetWindowSize(window(), 320, 568);
  ASSERT_NE(SDL_GetWindowSurface(window()), nullptr);
  resize(*renderer, 160, 284);
  driver().stepFrames(1);
  EXPECT_TRUE(surfaceShowsCanvas(*renderer));
}

// Pixels a host shows itself: drawn only once the display has read the last
// show, shown by the rectangles that changed, and given up for SDL's window
// surface when a resize cannot have them.
TEST_F(RendererWindowTest, HostPixelsThatFailAtAResizeGiveWayToTheWindowSurface) {
  struct Record {
    std::vector<Renderer::PixelRect> shown;  // by the last show
    int shows = 0;
    int waits = 0;
    int waitsBeforeLastShow = 0;
  } record;
  // A heap buffer freed at every resize, so a canvas left on it is a use after free.
  class HeapPixels final : public Renderer::WindowPixels {
   public:
    explicit HeapPixels(Record& record) : record_(record) {}
    void* resize(int width, int height, int* pitch) override {
      pixels_.reset();
      if (++resizes_ > 1) return nullptr;
      pixels_ = std::make_unique<Uint32[]>(std::size_t(width) * std::size_t(height));
      *pitch = width * 4;
      return pixels_.get();
    }
    void waitUntilRead() override { ++record_.waits; }
    void show(const Renderer::PixelRect* rects, int count) override {
      record_.shown.assign(rects, rects + count);
      ++record_.shows;
      record_.waitsBeforeLastShow = record_.waits;
    }

   private:
    Record& record_;
    std::unique_ptr<Uint32[]> pixels_;
    int resizes_ = 0;
  };

  Renderer* renderer =
      use(Renderer::createForWindow(window(), std::make_unique<HeapPixels>(record)));
  ASSERT_NE(renderer, nullptr);
  Sprite* mover = playScene();
  driver().stepFrames(2);
  ASSERT_EQ(record.shows, 1) << "the second frame is the first one again";
  ASSERT_EQ(record.shown.size(), 1u);
  EXPECT_EQ(record.shown[0].w, 320);
  EXPECT_EQ(record.shown[0].h, 568);
  EXPECT_EQ(record.waitsBeforeLastShow, 1) << "waited for the display before drawing";
  mover->setPosition(100.f, 300.f);
  driver().stepFrames(1);
  EXPECT_EQ(record.shows, 2);
  EXPECT_EQ(record.waitsBeforeLastShow, 2);
  ASSERT_EQ(record.shown.size(), 2u) << "where the square was, and where it is";
  for (const auto& r : record.shown)
    EXPECT_LE(r.w * r.h, 62 * 62);  // a 60-pixel square and its edges
  resize(*renderer, 160, 284);      // the pixels fail: drawn through SDL from now on
  driver().stepFrames(1);
  EXPECT_EQ(record.shows, 2);
  EXPECT_EQ(renderer->pixelWidth(), 160);
  EXPECT_TRUE(surfaceShowsCanvas(*renderer));
  mover->setPosition(30.f, 400.f);
  driver().stepFrames(1);
  EXPECT_TRUE(surfaceShowsCanvas(*renderer));
}

}  // namespace
}  // namespace engine
