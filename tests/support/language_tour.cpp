#include "tests/support/language_tour.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "engine/texture_backend.h"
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

// A node as the renderer draws it: in order, clipped to the scroll views it lies in.
struct Drawn {
  engine::Node* node;
  engine::Rect clip;
  const engine::Node* list;  // the innermost scroll view it lies in; nullptr for none
};

bool intersect(const engine::Rect& a, const engine::Rect& b, engine::Rect& out) {
  const float x0 = std::max(a.getMinX(), b.getMinX()), x1 = std::min(a.getMaxX(), b.getMaxX());
  const float y0 = std::max(a.getMinY(), b.getMinY()), y1 = std::min(a.getMaxY(), b.getMaxY());
  out = engine::Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
  return x1 > x0 && y1 > y0;
}

// The renderer's order: children below zero, the node, the rest; a scroll view
// is one item drawing its content clipped to its window; then by global z.
void collectItems(engine::Node* node, bool isRoot, std::vector<engine::Node*>& out) {
  if (!node->isVisible()) return;
  if (!isRoot && dynamic_cast<engine::ScrollView*>(node)) {
    out.push_back(node);
    return;
  }
  const std::vector<engine::Node*>& children = node->getChildren();
  std::size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
    collectItems(children[i], false, out);
  out.push_back(node);
  for (; i < children.size(); ++i) collectItems(children[i], false, out);
}

void drawOrder(engine::Node* root, const engine::Rect& clip, const engine::Node* list,
               std::vector<Drawn>& out) {
  std::vector<engine::Node*> items;
  collectItems(root, true, items);
  std::stable_sort(items.begin(), items.end(), [](engine::Node* a, engine::Node* b) {
    return a->getGlobalZOrder() < b->getGlobalZOrder();
  });
  for (engine::Node* item : items) {
    auto* view = dynamic_cast<engine::ScrollView*>(item);
    if (view && item != root) {
      const engine::Size window = view->getViewSize();
      engine::Rect inner;
      if (intersect(clip,
                    view->getNodeToWorldTransform().applyToRect(
                        engine::Rect(0, 0, window.width, window.height)),
                    inner))
        drawOrder(view, inner, view, out);
      continue;
    }
    out.push_back({item, clip, list});
  }
}

// How opaque the sprite draws the world point (0 to 255).
int alphaAt(engine::Sprite* sprite, const engine::Vec2& world) {
  const engine::Size size = sprite->getContentSize();
  const engine::Vec2 local = sprite->convertToNodeSpace(world);
  if (local.x < 0 || local.y < 0 || local.x >= size.width || local.y >= size.height) return 0;
  engine::Texture* texture = sprite->getTexture();
  if (!texture) return sprite->getOpacity();
  if (!texture->ensurePixels() || !texture->backend() || !texture->backend()->surface) return 0;
  const SDL_Surface* pixels = texture->backend()->surface;
  float u = local.x / size.width, v = 1.f - local.y / size.height;
  if (sprite->isFlippedX()) u = 1.f - u;
  if (sprite->isFlippedY()) v = 1.f - v;
  const int px = std::clamp(static_cast<int>(u * pixels->w), 0, pixels->w - 1);
  const int py = std::clamp(static_cast<int>(v * pixels->h), 0, pixels->h - 1);
  const auto* row = static_cast<const std::uint8_t*>(pixels->pixels) + py * pixels->pitch;
  return row[px * 4 + 3] * sprite->getOpacity() / 255;
}

bool isSolidCover(engine::Sprite* sprite) {
  const engine::Size size = sprite->getContentSize();
  return sprite->getOpacity() > 0 && size.width > 0 && size.height > 0;
}

// A dim layer: a plain translucent sheet over most of the canvas. What is drawn
// before it is the backdrop of a dialog.
bool isDimLayer(engine::Node* node, const engine::Size& canvas) {
  auto* sprite = dynamic_cast<engine::Sprite*>(node);
  if (!sprite || sprite->getTexture() || sprite->getOpacity() == 0 || sprite->getOpacity() > 200)
    return false;
  const engine::Rect box = sprite->getNodeToWorldTransform().applyToRect(
      engine::Rect(0, 0, sprite->getContentSize().width, sprite->getContentSize().height));
  return box.size.width * box.size.height >= 0.8f * canvas.width * canvas.height;
}

// Bubbles and arrows point at things and must hide no label at all; panels
// and dialogs may hide the screen below them whole, never a label in part.
bool isMarker(engine::Sprite* sprite) {
  if (!sprite->getTexture()) return false;
  const std::string& path = sprite->getTexture()->path();
  for (const char* marker : {"tutorial/", "field_bubble"})
    if (path.find(marker) != std::string::npos) return true;
  return false;
}

std::string picturePath(engine::Sprite* sprite) {
  if (!sprite->getTexture()) return "a plain sheet";
  const std::string& path = sprite->getTexture()->path();
  const std::size_t image = path.find("image/hd/");
  return image == std::string::npos ? path : path.substr(image + 9);
}

// Where a label's text lies in its own space: a one-line text in a fixed-width
// label takes only its own width, placed by the alignment.
engine::Rect textArea(engine::Label* label) {
  const engine::Size size = label->getContentSize();
  if (label->getWidth() <= 0) return engine::Rect(0, 0, size.width, size.height);
  engine::Label* natural = engine::Label::createWithSystemFont(
      label->getString(), label->getSystemFontName(), label->getSystemFontSize());
  if (label->hasOutline())
    natural->enableOutline(label->getOutlineColor(), label->getOutlineWidth());
  const float width = natural->getContentSize().width;
  if (width >= size.width) return engine::Rect(0, 0, size.width, size.height);
  float left = 0;
  if (label->getHorizontalAlignment() == engine::TextHAlignment::CENTER)
    left = (size.width - width) / 2;
  else if (label->getHorizontalAlignment() == engine::TextHAlignment::RIGHT)
    left = size.width - width;
  return engine::Rect(left, 0, width, size.height);
}

constexpr int kHides = 200;  // alpha from which a cover hides what lies below

void collectCovered(engine::Scene* scene, const engine::Size& canvas, std::set<std::string>& out) {
  std::vector<Drawn> drawn;
  drawOrder(scene, engine::Rect(0, 0, canvas.width, canvas.height), nullptr, drawn);
  std::size_t first = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i)
    if (isDimLayer(drawn[i].node, canvas)) first = i + 1;
  // Only sprites whose box meets a label's can hide part of it.
  std::vector<engine::Rect> boxes(drawn.size());
  for (std::size_t j = first; j < drawn.size(); ++j) {
    auto* cover = dynamic_cast<engine::Sprite*>(drawn[j].node);
    if (!cover || !isSolidCover(cover)) continue;
    const engine::Size size = cover->getContentSize();
    intersect(
        cover->getNodeToWorldTransform().applyToRect(engine::Rect(0, 0, size.width, size.height)),
        drawn[j].clip, boxes[j]);
  }
  std::vector<engine::Sprite*> candidates;
  for (std::size_t i = first; i < drawn.size(); ++i) {
    auto* label = dynamic_cast<engine::Label*>(drawn[i].node);
    if (!label || label->getString().empty() || label->getOpacity() == 0) continue;
    engine::Rect box = label->getNodeToWorldTransform().applyToRect(textArea(label));
    // The glyphs, not the line spacing around them.
    const float inset = box.size.height * 0.25f;
    box = engine::Rect(box.origin.x + 1, box.origin.y + inset, box.size.width - 2,
                       box.size.height - 2 * inset);
    engine::Rect seen;
    if (!intersect(box, drawn[i].clip, seen)) continue;
    candidates.clear();
    engine::Rect meet;
    for (std::size_t j = i + 1; j < drawn.size(); ++j) {
      if (boxes[j].size.width <= 0 || !intersect(seen, boxes[j], meet)) continue;
      auto* cover = static_cast<engine::Sprite*>(drawn[j].node);
      // A list's rows scroll under the frame around its window; only a marker
      // over them counts.
      if (drawn[i].list && drawn[j].list != drawn[i].list && !isMarker(cover)) continue;
      candidates.push_back(cover);
    }
    if (candidates.empty()) continue;
    int samples = 0, hidden = 0;
    std::string markedBy, cutBy;
    for (float y = seen.getMinY() + 0.5f; y < seen.getMaxY(); y += 2.f) {
      for (float x = seen.getMinX() + 0.5f; x < seen.getMaxX(); x += 2.f) {
        ++samples;
        const engine::Vec2 at(x, y);
        for (engine::Sprite* cover : candidates) {
          if (alphaAt(cover, at) < kHides) continue;
          ++hidden;
          if (cutBy.empty()) cutBy = picturePath(cover);
          if (isMarker(cover) && markedBy.empty()) markedBy = picturePath(cover);
          break;
        }
      }
    }
    if (!markedBy.empty()) {
      out.insert("\"" + label->getString() + "\" under " + markedBy);
    } else if (hidden > 0 && hidden < samples) {
      out.insert("\"" + label->getString() + "\" cut by " + cutBy);
    }
  }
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
  for (const std::string& text : coveredTexts_) ADD_FAILURE() << "covered: " << text;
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
  if (engine::Scene* scene = engine::Director::getInstance().getRunningScene()) {
    const engine::Size canvas = engine::Director::getInstance().getVisibleSize();
    collectFaults(scene, canvas.width, cutTexts_, boxedTexts_);
    collectCovered(scene, canvas, coveredTexts_);
  }
}

std::string languageTestName(const testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
  return name;
}

}  // namespace testing_support
