// Scene stack, fades through black, covered scenes, and the screen settings.
#include "engine/director.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/actions.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "tests/support/png_file.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

// Gives each test a fresh driver without rendering and with no scene running. The tests start
// their own scenes, because the moment a scene change takes effect is what many of them check.
class DirectorTest : public ::testing::Test {
 protected:
  DirectorTest() {
    HeadlessOptions options;
    options.render = false;
    driver_ = std::make_unique<HeadlessDriver>(options);
  }
  Director& director() { return Director::getInstance(); }
  void frames(int n) { driver_->stepFrames(n); }
  HeadlessDriver& driver() { return *driver_; }

  // Destruction flags outlive the driver, which destroys what is left.
  bool gone[4] = {};

 private:
  // Has to stay declared after the flags: members are destroyed in reverse order, so scenes that
  // die with the driver can still write to them.
  std::unique_ptr<HeadlessDriver> driver_;
};

// A scene that records its destruction and counts its own ticks.
class ProbeScene : public Scene {
 public:
  // The optional flag is set when the scene is destroyed, so it must live longer than the scene.
  // The returned scene is autoreleased and survives once the director or a parent holds it.
  static ProbeScene* create(bool* destroyed = nullptr) {
    auto* s = new ProbeScene(destroyed);
    s->init();
    s->autorelease();
    // An interval of 0 ticks once per frame. The callback holds a plain pointer to its own scene,
    // so it does not keep that scene alive.
    s->schedule([s](float) { ++s->ticks; }, 0.f, "tick");
    return s;
  }
  ~ProbeScene() override {
    if (destroyed_) *destroyed_ = true;
  }
  int ticks = 0;

 private:
  explicit ProbeScene(bool* destroyed) : destroyed_(destroyed) {}
  // Null when the test does not care about the destruction.
  bool* destroyed_;
};

TEST_F(DirectorTest, ChangesApplyAtTheStartOfTheNextFrame) {
  ProbeScene* first = ProbeScene::create();
  director().runWithScene(first);
  // The request is merely noted; before a frame has run there is no running scene, even for the
  // very first one.
  EXPECT_EQ(director().getRunningScene(), nullptr);
  frames(1);
  EXPECT_EQ(director().getRunningScene(), first);
  EXPECT_TRUE(first->isRunning());
  EXPECT_EQ(first->ticks, 1);  // armed before the frame: counts in it

  ProbeScene* second = ProbeScene::create();
  director().replaceScene(second);
  EXPECT_EQ(director().getRunningScene(), first);
  frames(1);
  EXPECT_EQ(director().getRunningScene(), second);
  // Replacing swaps the top of the stack, so the depth stays at 1.
  EXPECT_EQ(director().sceneStackSize(), 1u);
}

TEST_F(DirectorTest, ReplaceDestroysTheLeavingSceneAndItsPendingWork) {
  ProbeScene* first = ProbeScene::create(&gone[0]);
  int late = 0;
  // Pending work comes in two kinds, an action here and a timer below, both due after one second
  // and both counting into the same variable.
  first->runAction(Sequence::create({DelayTime::create(1.f), CallFunc::create([&] { ++late; })}));
  first->schedule([&](float) { ++late; }, 1.f, "late");
  director().runWithScene(first);
  frames(1);
  director().replaceScene(ProbeScene::create());
  frames(1);
  EXPECT_TRUE(gone[0]);
  // 120 frames are two seconds, twice the delay, so anything left over from the destroyed scene
  // would have fired by now.
  frames(120);
  EXPECT_EQ(late, 0);
}

TEST_F(DirectorTest, CoveredSceneKeepsItsNodesButPausesUntilUncovered) {
  ProbeScene* home = ProbeScene::create(&gone[0]);
  Node* child = Node::create();
  home->addChild(child);
  // 60 points in one second make one point per frame, so the position shows directly how many
  // frames the action ran.
  child->runAction(MoveBy::create(1.f, Vec2(60, 0)));
  director().runWithScene(home);
  frames(10);  // 10 action steps
  const int homeTicks = home->ticks;

  ProbeScene* story = ProbeScene::create(&gone[1]);
  director().pushScene(story);
  frames(1);
  EXPECT_EQ(director().getRunningScene(), story);
  EXPECT_EQ(director().sceneStackSize(), 2u);
  frames(30);
  EXPECT_EQ(home->ticks, homeTicks);
  // After 31 covered frames the child still stands where its first 10 steps brought it.
  EXPECT_NEAR(child->getPositionX(), 10.f, 1e-3);
  // Running means the node belongs to a scene on the stack; active also asks that this scene is
  // not covered.
  EXPECT_TRUE(child->isRunning());
  EXPECT_FALSE(child->isActive());

  director().popScene();
  frames(1);
  EXPECT_TRUE(gone[1]);
  EXPECT_FALSE(gone[0]);
  EXPECT_EQ(director().getRunningScene(), home);
  // The frame that applies the pop already counts for the uncovered scene: one more tick, and x
  // goes from 10 to 11.
  EXPECT_EQ(home->ticks, homeTicks + 1);
  EXPECT_NEAR(child->getPositionX(), 11.f, 1e-3);
}

TEST_F(DirectorTest, TwoPopsFromOneSceneOnlyPopOnce) {
  ProbeScene* home = ProbeScene::create();
  director().runWithScene(home);
  frames(1);
  director().pushScene(ProbeScene::create());
  frames(1);
  // e.g. a date scene whose timer and a button both pop in the same frame
  director().popScene();
  // Both requests come from the same top scene. If the second also took effect it would remove
  // home and end the director.
  director().popScene();
  frames(1);
  EXPECT_EQ(director().getRunningScene(), home);
  EXPECT_FALSE(director().isEnded());

  // a pop asked by a scene that is covered by the time it applies is ignored
  director().pushScene(ProbeScene::create());
  director().popScene();  // asked by home, which the push covers first
  frames(1);
  // The push counts and the pop does not: home plus the new scene make 2.
  EXPECT_EQ(director().sceneStackSize(), 2u);
}

// Replacing the top with a scene the stack already holds would list it twice,
// and a later pop would retire it while it still lies below: refused, as a
// push of it is.
TEST_F(DirectorTest, ReplacingWithACoveredSceneIsRefused) {
  ProbeScene* home = ProbeScene::create();
  director().runWithScene(home);
  frames(1);
  ProbeScene* top = ProbeScene::create(&gone[0]);
  director().pushScene(top);
  frames(1);
  director().replaceScene(home);
  frames(1);
  // The refused request leaves no trace: same depth, same top scene, and that scene is not
  // destroyed.
  EXPECT_EQ(director().sceneStackSize(), 2u);
  EXPECT_EQ(director().getRunningScene(), top);
  EXPECT_FALSE(gone[0]);

  director().popScene();
  frames(1);
  ASSERT_EQ(director().getRunningScene(), home);
  EXPECT_TRUE(home->isRunning());
  const int ticks = home->ticks;
  frames(2);
  // One tick per frame after the pop shows that home was resumed once and still works normally.
  EXPECT_EQ(home->ticks, ticks + 2);
}

TEST_F(DirectorTest, FadeDarkensOutgoingThenLightensIncoming) {
  ProbeScene* old = ProbeScene::create(&gone[0]);
  director().runWithScene(old);
  frames(1);
  const int oldTicks = old->ticks;
  ProbeScene* next = ProbeScene::create();
  // One second is 60 frames: 30 to darken the old scene and 30 to lighten the new one. The frame
  // that applies the change comes before them.
  director().replaceScene(next, 1.f);
  frames(1);  // applied; fade starts
  EXPECT_EQ(director().getRunningScene(), next);
  EXPECT_TRUE(director().isInTransition());
  // The incoming scene is already the running one, yet the old one is drawn until the midpoint.
  EXPECT_EQ(director().sceneToDraw(), old);
  EXPECT_EQ(director().transitionDarkness(), 0);

  frames(15);  // a quarter of the way
  EXPECT_EQ(director().sceneToDraw(), old);
  // 15 of the 30 darkening frames give 255 / 2 = 127.5, hence the tolerance of 1.
  EXPECT_NEAR(director().transitionDarkness(), 128, 1);
  EXPECT_EQ(old->ticks, oldTicks);  // frozen
  // The frame that applied the change plus the 15 since then.
  EXPECT_EQ(next->ticks, 16);       // the incoming scene ticks during the fade
  EXPECT_FALSE(gone[0]);

  frames(15);  // midpoint: black, the old scene is gone
  // The replaced scene has to live until the screen is black, because it is still drawn up to
  // then.
  EXPECT_TRUE(gone[0]);
  EXPECT_EQ(director().sceneToDraw(), next);
  EXPECT_EQ(director().transitionDarkness(), 255);
  frames(15);
  EXPECT_NEAR(director().transitionDarkness(), 128, 1);
  frames(15);
  EXPECT_FALSE(director().isInTransition());
  EXPECT_EQ(director().transitionDarkness(), 0);
}

TEST_F(DirectorTest, InputIsDroppedDuringAFade) {
  director().runWithScene(ProbeScene::create());
  frames(1);
  // 0.6 s make 36 frames, the number stepped below to get past the fade.
  director().pushScene(ProbeScene::create(), 0.6f);
  frames(1);
  int touches = 0;
  int keys = 0;
  auto* touch = EventListenerTouchOneByOne::create();
  // The comma-free form counts the touch and returns true with it, which claims the touch.
  touch->onTouchBegan = [&](Touch*, Event*) { return ++touches > 0; };
  auto* key = EventListenerKeyboard::create();
  key->onKeyReleased = [&](KeyCode, Event*) { ++keys; };
  // The pushed scene is already the running one during its fade, so the listeners are attached to
  // it and not to the covered scene. The cast holds because this test runs nothing but
  // ProbeScenes.
  ProbeScene* top = static_cast<ProbeScene*>(director().getRunningScene());
  director().getEventDispatcher().addEventListenerWithSceneGraphPriority(touch, top);
  director().getEventDispatcher().addEventListenerWithSceneGraphPriority(key, top);
  driver().tap(10, 10);
  driver().pressBack();
  EXPECT_EQ(touches, 0);
  EXPECT_EQ(keys, 0);
  frames(36);
  EXPECT_FALSE(director().isInTransition());
  // The same tap and key press now arrive. The counts of 1 also show that the earlier input was
  // dropped, not queued for later.
  driver().tap(10, 10);
  driver().pressBack();
  EXPECT_EQ(touches, 1);
  EXPECT_EQ(keys, 1);
}

TEST_F(DirectorTest, PushWithFadeKeepsTheCoveredScene) {
  ProbeScene* home = ProbeScene::create(&gone[0]);
  director().runWithScene(home);
  frames(1);
  director().pushScene(ProbeScene::create(), 1.f);
  // One frame to apply the push and 60 for the fade. Its midpoint destroys nothing here, since the
  // covered scene stays on the stack.
  frames(61);
  EXPECT_FALSE(director().isInTransition());
  EXPECT_FALSE(gone[0]);
  director().popScene();
  frames(1);
  EXPECT_EQ(director().getRunningScene(), home);
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirector) {
  director().runWithScene(ProbeScene::create());
  frames(1);
  director().popScene();
  frames(1);
  EXPECT_EQ(director().getRunningScene(), nullptr);
  EXPECT_TRUE(director().isEnded());
}

TEST_F(DirectorTest, ScreenSettingsAndShowAllMapping) {
  // the driver's defaults: 640 x 1136 frame, scale 2, 320 x 568 design
  EXPECT_EQ(director().getDesignResolutionSize(), Size(320, 568));
  EXPECT_EQ(director().getVisibleSize(), Size(320, 568));
  EXPECT_EQ(director().getContentScaleFactor(), 2.f);
  // Frame y grows downwards and design y upwards, so the bottom left of the frame maps to the
  // design origin.
  EXPECT_EQ(director().frameToDesign(Vec2(0, 1136)), Vec2(0, 0));
  EXPECT_EQ(director().frameToDesign(Vec2(320, 568)), Vec2(160, 284));

  // a wider frame letterboxes left and right
  director().setFrameSize(Size(1000, 1136));
  // At scale 2 the design needs 640 of the 1000 pixels, which leaves bars of (1000 - 640) / 2 =
  // 180 on each side. Frame x 180 is therefore design x 0.
  EXPECT_EQ(director().frameToDesign(Vec2(180, 0)), Vec2(0, 568));
  EXPECT_EQ(director().frameToDesign(Vec2(500, 568)), Vec2(160, 284));

  director().setAnimationInterval(1.0 / 30);
  EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 30);
  director().setDisplayStats(true);
  EXPECT_TRUE(director().isDisplayStats());
  EXPECT_EQ(Scene::create()->getContentSize(), Size(320, 568));
}

// A scene that leaves for good takes the pictures only it used out of the cache.
TEST_F(DirectorTest, PicturesOfALeavingSceneLeaveTheCache) {
  testing_support::TempDir dir;
  for (const char* name : {"a.png", "b.png", "c.png", "shared.png"}) {
    ASSERT_TRUE(testing_support::writeSolidPng(dir.file(name), 4, 4, Color4B::WHITE));
  }
  FileUtils::getInstance().setAssetRoot(dir.path().string());
  // Builds a scene with one sprite per picture, so the scene's sprites are what keeps each texture
  // in use.
  auto sceneWith = [](std::initializer_list<const char*> pictures) {
    Scene* scene = Scene::create();
    for (const char* picture : pictures) scene->addChild(Sprite::create(picture));
    return scene;
  };
  TextureCache& cache = director().getTextureCache();
  director().runWithScene(sceneWith({"a.png", "shared.png"}));
  frames(1);
  EXPECT_EQ(cache.count(), 2u);

  director().replaceScene(sceneWith({"b.png", "shared.png"}), 0.4f);
  // The first frame applies the change and the second is inside the fade, so a, b and shared are
  // in the cache together.
  frames(2);
  EXPECT_EQ(cache.count(), 3u);  // until the fade's midpoint both are shown
  // The 0.4 s fade takes 24 frames, so it is over by now and the old scene has gone, taking a.png
  // with it.
  frames(30);
  EXPECT_EQ(cache.count(), 2u);
  EXPECT_EQ(cache.getTextureForKey("a.png"), nullptr);
  EXPECT_NE(cache.getTextureForKey("shared.png"), nullptr);

  director().pushScene(sceneWith({"c.png"}));
  frames(1);
  // A covered scene is still on the stack, so its two pictures stay next to the new one.
  EXPECT_EQ(cache.count(), 3u);
  director().popScene();
  frames(1);
  EXPECT_EQ(cache.count(), 2u);
  EXPECT_EQ(cache.getTextureForKey("c.png"), nullptr);

  director().replaceScene(sceneWith({"c.png"}));
  frames(1);
  // The leaving scene was the last user of both b.png and shared.png, so c.png alone remains.
  EXPECT_EQ(cache.count(), 1u);
}

TEST_F(DirectorTest, EndAndPurgeOfUnusedTextures) {
  testing_support::TempDir dir;
  ASSERT_TRUE(testing_support::writeSolidPng(dir.file("a.png"), 4, 4, Color4B::WHITE));
  ASSERT_TRUE(testing_support::writeSolidPng(dir.file("b.png"), 4, 4, Color4B::BLACK));
  FileUtils::getInstance().setAssetRoot(dir.path().string());
  Scene* scene = Scene::create();
  director().runWithScene(scene);
  frames(1);
  Sprite* kept = Sprite::create("a.png");
  Sprite* dropped = Sprite::create("b.png");
  scene->addChild(kept);
  scene->addChild(dropped);
  frames(1);
  EXPECT_EQ(director().getTextureCache().count(), 2u);
  // The sprite has to leave the scene before the purge, which drops textures that nothing uses and
  // keeps a.png for its sprite.
  dropped->removeFromParent();
  director().purgeCachedData();
  EXPECT_EQ(director().getTextureCache().count(), 1u);
  EXPECT_NE(director().getTextureCache().getTextureForKey("a.png"), nullptr);

  EXPECT_FALSE(director().isEnded());
  director().end();
  // No frame is stepped in between: ending takes effect at once, unlike the scene changes.
  EXPECT_TRUE(director().isEnded());
}

}  // namespace
}  // namespace engine
