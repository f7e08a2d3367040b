// One rendered 640 x 1136 offscreen frame of a full-screen scene with 40
// sprites and 30 outlined labels. Counters show that steady frames rasterise
// no label and upload no picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/types.h"

namespace {

using namespace engine;

// A picture with a soft alpha edge, like most game art.
Texture* makePicture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool opaque) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
      p[0] = r;
      p[1] = static_cast<std::uint8_t>((g + x) & 0xFF);
      p[2] = b;
      p[3] = opaque ? 255 : static_cast<std::uint8_t>(std::min(255, edge * 32));
    }
  }
  return Texture::createFromPixels(rgba.data(), w, h);
}

struct BenchScene {
  HeadlessDriver driver;
  std::vector<Label*> labels;

  BenchScene() {
    Scene* scene = Scene::create();
    Director::getInstance().runWithScene(scene);
    Sprite* background = Sprite::create();
    background->setTexture(makePicture(640, 1136, 30, 60, 90, true));
    background->setPosition(160.f, 284.f);
    scene->addChild(background);
    Texture* icon = makePicture(120, 120, 200, 40, 40, false);
    Texture* row = makePicture(600, 160, 40, 160, 40, false);
    for (int i = 1; i < 40; ++i) {
      Sprite* s = Sprite::create();
      s->setTexture(i % 3 == 0 ? row : icon);
      s->setPosition(static_cast<float>(40 + (i * 37) % 240), static_cast<float>(20 + i * 13));
      if (i % 5 == 0) s->setColor(Color3B{200, 220, 255});
      if (i % 7 == 0) s->setOpacity(180);
      if (i % 4 == 0) s->setFlippedX(true);
      scene->addChild(s);
    }
    for (int i = 0; i < 30; ++i) {
      Label* label =
          Label::createWithSystemFont("Money 1,234,567,890 #" + std::to_string(i), "", 13.f);
      label->enableOutline(Color4B::BLACK, 2);
      label->setPosition(160.f, static_cast<float>(15 + i * 18));
      scene->addChild(label);
      labels.push_back(label);
    }
    driver.stepFrames(2);  // first frame rasterises and uploads everything
  }
};

void BM_RenderFrame(benchmark::State& state) {
  BenchScene bench;
  Renderer& renderer = *Director::getInstance().getRenderer();
  const std::uint64_t rasters = Label::rasterisations();
  const std::uint64_t uploads = renderer.textureUploads();
  for (auto _ : state) {
    renderer.invalidate();  // drawn whole, as an exposed window is
    renderer.renderFrame();
  }
  state.counters["label_rasters"] = static_cast<double>(Label::rasterisations() - rasters);
  state.counters["uploads"] = static_cast<double>(renderer.textureUploads() - uploads);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

// The same frame unchanged: listed, found equal, neither drawn nor shown.
void BM_RenderUnchangedFrame(benchmark::State& state) {
  BenchScene bench;
  Renderer& renderer = *Director::getInstance().getRenderer();
  renderer.renderFrame();
  for (auto _ : state) renderer.renderFrame();
}
BENCHMARK(BM_RenderUnchangedFrame)->Unit(benchmark::kMicrosecond);

// The same frame while the money label changes every frame (the worst case;
// the game changes it at most ten times a second).
void BM_RenderFrameWithChangingLabel(benchmark::State& state) {
  BenchScene bench;
  Renderer& renderer = *Director::getInstance().getRenderer();
  std::uint64_t money = 1000;
  const std::uint64_t rasters = Label::rasterisations();
  for (auto _ : state) {
    bench.labels.front()->setString("Money " + std::to_string(++money));
    renderer.renderFrame();
  }
  state.counters["label_rasters_per_frame"] =
      static_cast<double>(Label::rasterisations() - rasters) /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderFrameWithChangingLabel)->Unit(benchmark::kMillisecond);

// The same frame under a half-transparent full-screen dim layer and the
// darkening of a fade, as when a dialog opens during a transition.
void BM_RenderFrameDimmedAndFading(benchmark::State& state) {
  BenchScene bench;
  Sprite* dim = Sprite::create();
  dim->setTextureRect(Rect(0.f, 0.f, 320.f, 568.f));
  dim->setAnchorPoint(Vec2());
  dim->setColor(Color3B::BLACK);
  dim->setOpacity(150);
  Director::getInstance().getRunningScene()->addChild(dim);
  Director::getInstance().replaceScene(Scene::create(), 1000.f);
  bench.driver.stepFrames(30);
  Renderer& renderer = *Director::getInstance().getRenderer();
  for (auto _ : state) {
    renderer.invalidate();
    renderer.renderFrame();
  }
}
BENCHMARK(BM_RenderFrameDimmedAndFading)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
