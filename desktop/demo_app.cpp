/*
 * A minimal application that shows two lines of text on a coloured backdrop, for the host to
 * launch when the game supplies none. Launching builds one scene and hands it to the director;
 * after that only the background and foreground calls do anything, stopping and restarting the
 * animation.
 */
#include "desktop/host.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/sprite.h"

namespace desktop {

namespace {

class DemoApplication : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override {
    auto& director = engine::Director::getInstance();
    setAnimationInterval(1.0 / 60);
    engine::Scene* scene = engine::Scene::create();
    const engine::Size size = director.getVisibleSize();

    engine::Sprite* backdrop = engine::Sprite::create();
    backdrop->setTextureRect(engine::Rect(0, 0, size.width, size.height));
    backdrop->setColor(engine::Color3B{40, 60, 110});
    // Anchored at the corner, the backdrop fills the visible area from the origin.
    backdrop->setAnchorPoint(engine::Vec2(0, 0));
    scene->addChild(backdrop);

    engine::Label* title = engine::Label::createWithSystemFont("Zarnet", "", 32);
    title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Heights are fractions of the visible size: on a 320 by 568 design the title is at (160,
    // 340.8) and the note at y 255.6.
    title->setPosition(size.width / 2, size.height * 0.6f);
    scene->addChild(title);

    engine::Label* note = engine::Label::createWithSystemFont("engine demo", "", 14);
    note->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    note->setPosition(size.width / 2, size.height * 0.45f);
    scene->addChild(note);

    // The scene is filled before it starts running.
    director.runWithScene(scene);
    return true;
  }
  void applicationDidEnterBackground() override { engine::Director::getInstance().stopAnimation(); }
  void applicationWillEnterForeground() override {
    engine::Director::getInstance().startAnimation();
  }
};

}  // namespace

// The caller owns the result and must keep it alive for as long as the demo runs.
std::unique_ptr<engine::Application> createDemoApplication() {
  return std::make_unique<DemoApplication>();
}

}  // namespace desktop
