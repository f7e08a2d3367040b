#include "tests/support/language_tour.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "game/value_manager.h"
#include "text/localized_string.h"

namespace testing_support {

namespace {

// Texts of visible labels under node whose box reaches past the canvas sides,
// and those with a character their font has no glyph for (drawn as a box).
void collectFaults(const engine::Node* node, float width, std::set<std::string>& cut,
                   std::set<std::string>& boxed) {
  if (!node->isVisible()) return;
  if (auto* label = dynamic_cast<const engine::Label*>(node);
      label && !label->getString().empty()) {
    const engine::Size size = label->getContentSize();
    const float left = label->convertToWorldSpace(engine::Vec2(0, 0)).x;
    const float right = label->convertToWorldSpace(engine::Vec2(size.width, 0)).x;
    if (std::min(left, right) < -0.5f || std::max(left, right) > width + 0.5f)
      cut.insert(label->getString());
    for (char32_t c :
         engine::Label::charactersMissingFrom(label->getSystemFontName(), label->getString())) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      boxed.insert(std::string(code) + " in " + label->getString());
    }
  }
  for (const engine::Node* child : node->getChildren()) collectFaults(child, width, cut, boxed);
}

}  // namespace

void LanguageTour::SetUp() {
  GameFixture::SetUp();
  engine::PlatformConfig config = engine::getPlatformConfig();
  config.language = GetParam();
  engine::setPlatformConfig(config);
  resetLocalizedStrings();  // a table loaded by an earlier case in this process
  engine::Label::setDefaultFont(ValueManager::getSystemFont());
}

void LanguageTour::TearDown() {
  for (const std::string& text : cutTexts_) ADD_FAILURE() << "cut at the canvas edge: " << text;
  for (const std::string& text : boxedTexts_) ADD_FAILURE() << "no glyph for " << text;
  // Only the pack's fonts are opened, and they stay small: a phone reads the
  // whole file of the language's font.
  const std::string pack = std::string(ZARNET_ASSET_DIR) + "/";
  std::uintmax_t bytes = 0;
  for (const std::string& file : engine::Label::openFontFiles()) {
    EXPECT_EQ(file.rfind(pack, 0), 0u) << "a font from outside the pack: " << file;
    bytes += std::filesystem::file_size(file);
  }
  const bool latin = std::string(GetParam()) == "en" || std::string(GetParam()) == "es";
  EXPECT_LE(bytes, latin ? 1'000'000u : 8'000'000u);
  GameFixture::TearDown();
}

void LanguageTour::wait(double seconds) {
  GameFixture::wait(seconds);
  if (const engine::Scene* scene = engine::Director::getInstance().getRunningScene())
    collectFaults(scene, engine::Director::getInstance().getVisibleSize().width, cutTexts_,
                  boxedTexts_);
}

std::string languageTestName(const testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
  return name;
}

}  // namespace testing_support
