#include "engine/particles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

#include "engine/files.h"
#include "render_fixture.h"

namespace engine {
namespace {

using ParticlesTest = RenderTest;

// A short red sparkle: 0.2 s of emission, particles live 0.5 s, no variance.
const char* const kSparkle = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>duration</key><real>0.2</real>
  <key>maxParticles</key><integer>20</integer>
  <key>particleLifespan</key><real>0.5</real>
  <key>particleLifespanVariance</key><real>0</real>
  <key>speed</key><real>0</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>0</real>
  <key>startColorRed</key><real>1</real>
  <key>startColorGreen</key><real>0</real>
  <key>startColorBlue</key><real>0</real>
  <key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>1</real>
  <key>finishColorGreen</key><real>0</real>
  <key>finishColorBlue</key><real>0</real>
  <key>finishColorAlpha</key><real>1</real>
  <key>startParticleSize</key><real>20</real>
  <key>finishParticleSize</key><real>20</real>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>0</real>
  <key>textureFileName</key><string>unused.png</string>
</dict>
</plist>
)";

class ParticleFiles : public ParticlesTest {
 protected:
  void write(const std::string& name, const std::string& text) {
    std::ofstream(assetPath(name)) << text;
    FileUtils::getInstance().purgeCachedEntries();  // a file added while running
  }
  // The sparkle with one more value; a key read twice takes the later value.
  static std::string sparkleWith(const std::string& key, const std::string& value) {
    std::string text = kSparkle;
    text.insert(text.find("</dict>"), "<key>" + key + "</key><real>" + value + "</real>\n");
    return text;
  }
};

TEST_F(ParticleFiles, AbsentOrBrokenFileGivesNoSystem) {
  EXPECT_EQ(ParticleSystem::create("particle.plist"), nullptr);
  // The text stops in the middle of an element, so the file is found but can't be parsed, unlike
  // the absent one above.
  write("broken.plist", "<plist><dict><key>duration");
  EXPECT_EQ(ParticleSystem::create("broken.plist"), nullptr);
  write("particle.plist", kSparkle);
  EXPECT_NE(ParticleSystem::create("particle.plist"), nullptr);
}

TEST_F(ParticleFiles, EmitsForItsDurationThenRemovesItselfWhenAsked) {
  write("particle.plist", kSparkle);
  Node* field = Node::create();
  scene()->addChild(field);
  ParticleSystem* kept = ParticleSystem::create("particle.plist");
  ParticleSystem* removed = ParticleSystem::create("particle.plist");
  removed->setAutoRemoveOnFinish(true);
  kept->setPosition(80.f, 300.f);
  removed->setPosition(240.f, 300.f);
  field->addChild(kept);
  field->addChild(removed);

  frames(9);  // 0.15 s at 40 particles per second (20 over a 0.5 s life)
  // About 6 particles are due (0.15 * 40) and none has reached the end of its life. The lower
  // bound leaves room for rounding, and 20 is the file's maximum.
  EXPECT_GE(kept->getParticleCount(), 5u);
  EXPECT_LE(kept->getParticleCount(), 20u);
  EXPECT_FALSE(kept->isFinished());
  // Red dots around the emitter, drawn this frame.
  EXPECT_GT(at(80.f, 300.f).r, 150) << at(80.f, 300.f);
  EXPECT_LT(at(80.f, 300.f).g, 60);
  // With speed 0 the particles stay on the emitter, so 50 units above it the frame is still black.
  EXPECT_TRUE(near(at(80.f, 350.f), Color4B::BLACK));

  frames(60);  // well past 0.2 s of emission plus 0.5 s of life
  EXPECT_TRUE(kept->isFinished());
  EXPECT_EQ(kept->getParticleCount(), 0u);
  // Finishing alone does not take a system out of the tree. The other one may be destroyed by now,
  // so its pointer is not used again and the parent's child count stands as the evidence.
  EXPECT_EQ(kept->getParent(), field);
  EXPECT_EQ(field->getChildren().size(), 1u);  // the self-removing one has gone
  EXPECT_TRUE(near(at(80.f, 300.f), Color4B::BLACK));
}

TEST_F(ParticleFiles, ParticlesMoveWithSpeedAngleAndGravity) {
  std::string rising = kSparkle;
  // The search text must match the base file exactly; if it were not found, replace would throw.
  rising.replace(rising.find("<key>speed</key><real>0</real>"),
                 std::string("<key>speed</key><real>0</real>").size(),
                 "<key>speed</key><real>100</real>");
  write("rising.plist", rising);
  std::string falling = kSparkle;
  falling.replace(falling.find("<key>gravityy</key><real>0</real>"),
                  std::string("<key>gravityy</key><real>0</real>").size(),
                  "<key>gravityy</key><real>-2000</real>");
  write("falling.plist", falling);

  ParticleSystem* up = ParticleSystem::create("rising.plist");
  ParticleSystem* down = ParticleSystem::create("falling.plist");
  up->setPosition(80.f, 200.f);
  down->setPosition(240.f, 400.f);
  scene()->addChild(up);
  scene()->addChild(down);
  frames(24);  // 0.4 s: emission over, the first particles have travelled
  // At 0.4 s the oldest particles have risen 40 units and the youngest, emitted near 0.2 s, about
  // 20. The trail runs from roughly y 220 to 240, around the sampled 225.
  EXPECT_GT(at(80.f, 225.f).r, 100) << "risen by 100 units/s at 90 degrees";
  // Falling from rest covers half of 2000 * t * t: about 160 units for the oldest and 40 for the
  // youngest, so y 240 to 360. Particles lie apart at that speed, so the red of three points is
  // summed and a hit on one is enough.
  EXPECT_GT(at(240.f, 300.f).r + at(240.f, 260.f).r + at(240.f, 340.f).r, 100)
      << "pulled down by gravity";
}

// What a damaged pack may hold: each used to crash the software renderer, ask it
// for a picture of gigabytes or overflow its pixel rectangles.
TEST_F(ParticleFiles, OutlandishValuesAreDrawnWithinBounds) {
  const std::pair<const char*, const char*> cases[] = {
      {"startParticleSize", "20000"}, {"startParticleSize", "100000"},
      {"startParticleSize", "1e30"},  {"startParticleSizeVariance", "3e38"},
      {"finishParticleSize", "3e38"}, {"speed", "3e38"},
      {"speedVariance", "-3e38"},     {"angle", "3e38"},
      {"gravityy", "-3e38"},          {"sourcePositionVariancex", "3e38"},
  };
  for (const auto& [key, value] : cases) {
    SCOPED_TRACE(std::string(key) + " " + value);
    write("odd.plist", sparkleWith(key, value));
    ParticleSystem* odd = ParticleSystem::create("odd.plist");
    ASSERT_NE(odd, nullptr);
    odd->setPosition(160.f, 300.f);
    scene()->addChild(odd);
    frames(6);
    EXPECT_GT(odd->getParticleCount(), 0u);
    EXPECT_LE(odd->getParticleCount(), 20u);
    odd->removeFromParent();
  }
}

TEST_F(ParticleFiles, AnEndlessLifespanStillEnds) {
  std::string text = sparkleWith("particleLifespan", "3e38");
  text.insert(text.find("</dict>"), "<key>emissionRate</key><real>100</real>\n");
  write("endless.plist", text);
  ParticleSystem* endless = ParticleSystem::create("endless.plist");
  ASSERT_NE(endless, nullptr);
  scene()->addChild(endless);
  endless->update(0.1f);
  EXPECT_GT(endless->getParticleCount(), 0u);
  // A tap's sparkle removes itself once finished: one that never finishes
  // would stay on the screen for good, a new one with every tap.
  for (int second = 0; second < 120 && !endless->isFinished(); ++second) endless->update(1.f);
  EXPECT_TRUE(endless->isFinished());
}

}  // namespace
}  // namespace engine
