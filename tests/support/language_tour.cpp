/*
 * Runs a screen tour in the device language given by the test parameter and looks for labels that
 * stick out of the canvas sideways. Each LanguageTour::wait lets the frames pass, then walks the
 * running scene and adds such texts to a set, so a text seen in many waits is reported once.
 * TearDown turns the set into failures, which lets a tour run on past a cut text.
 */
#include "tests/support/language_tour.h"

#include <algorithm>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "text/localized_string.h"

namespace testing_support {

namespace {

// Texts of visible labels under node whose box reaches past the canvas sides.
void collectCut(const engine::Node* node, float width, std::set<std::string>& out) {
  // Children of a hidden node are not drawn either, so the whole branch is skipped.
  if (!node->isVisible()) return;
  if (auto* label = dynamic_cast<const engine::Label*>(node);
      label && !label->getString().empty()) {
    const engine::Size size = label->getContentSize();
    const float left = label->convertToWorldSpace(engine::Vec2(0, 0)).x;
    const float right = label->convertToWorldSpace(engine::Vec2(size.width, 0)).x;
    // Half a unit of overhang is tolerated: on a canvas 320 wide, a right edge at 320.4 passes and
    // 320.6 is recorded. min and max cover a mirrored node, whose left edge lands on the right.
    if (std::min(left, right) < -0.5f || std::max(left, right) > width + 0.5f)
      out.insert(label->getString());
  }
  for (const engine::Node* child : node->getChildren()) collectCut(child, width, out);
}

}  // namespace

void LanguageTour::SetUp() {
  GameFixture::SetUp();
  engine::PlatformConfig config = engine::getPlatformConfig();
  config.language = GetParam();
  engine::setPlatformConfig(config);
  // Must follow the language change, or the next lookup could still use the earlier table.
  resetLocalizedStrings();  // a table loaded by an earlier case in this process
}

void LanguageTour::TearDown() {
  for (const std::string& text : cutTexts_) ADD_FAILURE() << "cut at the canvas edge: " << text;
  GameFixture::TearDown();
}

// Hides the base wait, which is not virtual: a call through GameFixture, or a bare stepFrames,
// passes frames without checking labels.
void LanguageTour::wait(double seconds) {
  GameFixture::wait(seconds);
  if (const engine::Scene* scene = engine::Director::getInstance().getRunningScene())
    collectCut(scene, engine::Director::getInstance().getVisibleSize().width, cutTexts_);
}

std::string languageTestName(const testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
  return name;
}

}  // namespace testing_support
