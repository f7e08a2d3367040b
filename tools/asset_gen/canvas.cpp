/*
 * Draws antialiased shapes and text into a float RGBA buffer and hands the result out as an SDL
 * surface. A shape is a signed distance function, negative inside, with a box that limits the
 * pixels visited; both are in units, which scale_ turns into pixels. Fills, strokes and cut-outs
 * go through forBox, which turns distance into coverage. Colours come in with straight alpha, are
 * kept premultiplied in the buffer, and are divided back in toSurface. Text is rendered by SDL_ttf
 * and used as a mask for the same blending.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <sstream>

namespace assetgen {

namespace {

float clamp01(float v) { return std::min(1.f, std::max(0.f, v)); }

Rect unionBox(const Rect& a, const Rect& b) {
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Boxes that do not overlap give a width or height of 0, not a negative one.
Rect intersectBox(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Rect grow(Rect r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// Lines are separated by '|'. "a||b" gives three lines with an empty middle one, a trailing '|'
// adds none, and empty text gives one empty line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line, '|')) lines.push_back(line);
  if (lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace

// Takes "#rrggbb" or "#rrggbbaa"; on failure out keeps its old value.
bool parseColor(const std::string& text, Color& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  // Alpha starts at 255, so the six-digit form is opaque.
  unsigned v[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < (text.size() - 1) / 2; ++i) {
    char* end = nullptr;
    std::string part = text.substr(1 + 2 * i, 2);
    v[i] = static_cast<unsigned>(std::strtoul(part.c_str(), &end, 16));
    if (end != part.c_str() + 2) return false;
  }
  out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
  return true;
}

// t is not clamped here; values outside 0 to 1 run past the two colours.
Color mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
// The white target carries c's own alpha, so only the colour channels move.
Color lighter(const Color& c, float t) { return mix(c, {1, 1, 1, c.a}, t); }
Color darker(const Color& c, float t) { return mix(c, {0, 0, 0, c.a}, t); }
Color withAlpha(Color c, float a) {
  c.a = a;
  return c;
}

namespace sdf {

Sdf roundBox(float x, float y, float w, float h, float r) {
  // The radius cannot exceed half the shorter side: a 10 by 4 box asked for radius 3 gets 2, which
  // keeps hx and hy from going negative.
  r = std::min(r, std::min(w, h) / 2);
  float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - r, hy = h / 2 - r;
  return {[=](float px, float py) {
            float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
            float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
            return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
          },
          grow({x, y, w, h}, 1)};
}

Sdf circle(float cx, float cy, float r) {
  return {[=](float px, float py) { return std::hypot(px - cx, py - cy) - r; },
          grow({cx - r, cy - r, 2 * r, 2 * r}, 1)};
}

// An approximate distance that is 0 on the outline. With rx 4 and ry 2, the point 6 right of the
// centre has k0 1.5 and k1 0.375, giving 1.5 * 0.5 / 0.375 = 2.
Sdf ellipse(float cx, float cy, float rx, float ry) {
  return {[=](float px, float py) {
            float nx = (px - cx) / rx, ny = (py - cy) / ry;
            float k0 = std::sqrt(nx * nx + ny * ny);
            float k1 = std::sqrt(nx * nx / (rx * rx) + ny * ny / (ry * ry));
            // At the centre the quotient would be 0 / 0, so the depth there is given directly.
            if (k1 < 1e-6f) return -std::min(rx, ry);
            return k0 * (k0 - 1) / k1;
          },
          grow({cx - rx, cy - ry, 2 * rx, 2 * ry}, 1)};
}

Sdf capsule(float ax, float ay, float bx, float by, float r) {
  return {[=](float px, float py) {
            float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
            float len = bax * bax + bay * bay;
            // Position of the nearest point along the segment, from 0 at a to 1 at b; when both
            // ends coincide it stays 0 and the shape is a circle.
            float h = len > 0 ? std::clamp((pax * bax + pay * bay) / len, 0.f, 1.f) : 0.f;
            return std::hypot(pax - bax * h, pay - bay * h) - r;
          },
          grow(unionBox({ax - r, ay - r, 2 * r, 2 * r}, {bx - r, by - r, 2 * r, 2 * r}), 1)};
}

// Needs at least one vertex, and neighbouring vertices, last and first included, must differ
// because each edge's squared length is a divisor. The last vertex joins the first by itself.
Sdf polygon(std::vector<std::pair<float, float>> v) {
  Rect box{v[0].first, v[0].second, 0, 0};
  for (auto& p : v) box = unionBox(box, {p.first, p.second, 0, 0});
  return {[v](float px, float py) {
            std::size_t n = v.size();
            float d =
                (px - v[0].first) * (px - v[0].first) + (py - v[0].second) * (py - v[0].second);
            float s = 1;
            for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
              float ex = v[j].first - v[i].first, ey = v[j].second - v[i].second;
              float wx = px - v[i].first, wy = py - v[i].second;
              float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.f, 1.f);
              float bx = wx - ex * t, by = wy - ey * t;
              d = std::min(d, bx * bx + by * by);
              // An edge counts as crossed when py is at or above one end's value and below the
              // other's, so a vertex shared by two edges is not counted twice. Each crossing flips
              // the sign, which makes the inside negative in either winding order.
              bool c1 = py >= v[i].second, c2 = py<v[j].second, c3 = ex * wy> ey * wx;
              if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
            }
            return s * std::sqrt(d);
          },
          grow(box, 1)};
}

Sdf unite(Sdf a, Sdf b) {
  Rect box = unionBox(a.box, b.box);
  return {[a, b](float x, float y) { return std::min(a(x, y), b(x, y)); }, box};
}
// Order matters: b is cut out of a. The result never reaches beyond a, so a's box is enough.
Sdf subtract(Sdf a, Sdf b) {
  Rect box = a.box;
  return {[a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); }, box};
}
Sdf intersect(Sdf a, Sdf b) {
  Rect box = intersectBox(a.box, b.box);
  return {[a, b](float x, float y) { return std::max(a(x, y), b(x, y)); }, box};
}

}  // namespace sdf

// FreeType's library object is shared: faces may only be opened and closed by
// one thread at a time (drawing with distinct faces is fine).
static std::mutex& faceMutex() {
  static std::mutex m;
  return m;
}

// Font pointers handed out by get end with this object.
Fonts::~Fonts() {
  std::lock_guard<std::mutex> lock(faceMutex());
  for (auto& f : fonts_) TTF_CloseFont(f.second);
}

// Opens each size once and keeps it. The lock covers only the opening, not the map, so one Fonts
// object must not be used by several threads at once.
TTF_Font* Fonts::get(int pixelSize) {
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = nullptr;
  {
    std::lock_guard<std::mutex> lock(faceMutex());
    font = TTF_OpenFont(path_.c_str(), pixelSize);
  }
  if (!font) std::fprintf(stderr, "asset_gen: cannot open font %s\n", path_.c_str());
  // A failed open is stored as null too, so the same size is neither tried nor reported again.
  fonts_[pixelSize] = font;
  return font;
}

// Pixel sizes are rounded: 10.3 units at scale 2 make 21 pixels. The buffer starts fully
// transparent.
Canvas::Canvas(float widthUnits, float heightUnits, float scale)
    : w_(widthUnits),
      h_(heightUnits),
      scale_(scale),
      pw_(static_cast<int>(std::lround(widthUnits * scale))),
      ph_(static_cast<int>(std::lround(heightUnits * scale))),
      rgba_(static_cast<std::size_t>(pw_) * ph_ * 4, 0.f) {}

void Canvas::clear(const Color& c) {
  for (std::size_t i = 0; i < rgba_.size(); i += 4) {
    rgba_[i] = c.r * c.a;
    rgba_[i + 1] = c.g * c.a;
    rgba_[i + 2] = c.b * c.a;
    rgba_[i + 3] = c.a;
  }
}

void Canvas::blendPixel(int i, const Color& c, float coverage) {
  float a = clamp01(c.a * coverage);
  if (a <= 0) return;
  float* p = &rgba_[static_cast<std::size_t>(i) * 4];
  p[0] = c.r * a + p[0] * (1 - a);
  p[1] = c.g * a + p[1] * (1 - a);
  p[2] = c.b * a + p[2] * (1 - a);
  p[3] = a + p[3] * (1 - a);
}

// Visits the pixels of the shape's box that lie on the canvas and calls body with the pixel index,
// its coverage and its centre in units. Pixels without coverage are skipped.
void Canvas::forBox(const Sdf& shape, const std::function<void(int, float, float, float)>& body) {
  int x0 = std::max(0, static_cast<int>(std::floor(shape.box.x * scale_)));
  int y0 = std::max(0, static_cast<int>(std::floor(shape.box.y * scale_)));
  int x1 = std::min(pw_, static_cast<int>(std::ceil((shape.box.x + shape.box.w) * scale_)));
  int y1 = std::min(ph_, static_cast<int>(std::ceil((shape.box.y + shape.box.h) * scale_)));
  for (int py = y0; py < y1; ++py) {
    float y = (py + 0.5f) / scale_;
    for (int px = x0; px < x1; ++px) {
      float x = (px + 0.5f) / scale_;
      float d = shape(x, y) * scale_;
      // Coverage falls from 1 to 0 across one pixel centred on the outline. At scale 2, a centre
      // 0.1 units outside is 0.2 pixels away and gets 0.3.
      float coverage = clamp01(0.5f - d);
      if (coverage > 0) body(py * pw_ + px, coverage, x, y);
    }
  }
}

void Canvas::fill(const Sdf& shape, const Color& c) {
  forBox(shape, [&](int i, float cov, float, float) { blendPixel(i, c, cov); });
}

void Canvas::fill(const Sdf& shape, const std::function<Color(float, float)>& colorAt) {
  forBox(shape, [&](int i, float cov, float x, float y) { blendPixel(i, colorAt(x, y), cov); });
}

void Canvas::fillGradient(const Sdf& shape, const Color& top, const Color& bottom, float y0,
                          float y1) {
  fill(shape, [&](float, float y) {
    // With y0 10 and y1 30, y 15 gives 0.25. An empty or reversed range paints top everywhere.
    float t = y1 > y0 ? clamp01((y - y0) / (y1 - y0)) : 0.f;
    return mix(top, bottom, t);
  });
}

void Canvas::stroke(const Sdf& shape, float width, const Color& c) {
  // The absolute distance makes a band centred on the outline, half the width on each side. The
  // box grows by the full width, so the outer half fits with room to spare.
  Sdf ring{[shape, width](float x, float y) { return std::fabs(shape(x, y)) - width / 2; },
           grow(shape.box, width)};
  fill(ring, c);
}

void Canvas::cutOut(const Sdf& shape, float keep) {
  forBox(shape, [&](int i, float cov, float, float) {
    // keep is the share left where coverage is full: keep 0.25 at coverage 0.5 gives 0.625. All
    // four channels are scaled because they are premultiplied, so the colour stays and only the
    // opacity drops.
    float f = 1 - cov * (1 - keep);
    for (int k = 0; k < 4; ++k) rgba_[static_cast<std::size_t>(i) * 4 + k] *= f;
  });
}

// Only the surface's alpha is used; the colour comes from tint. The caller still owns s, while the
// converted copy is freed here.
void Canvas::blitText(SDL_Surface* s, float leftPx, float topPx, const Color& tint) {
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!conv) return;
  int ox = static_cast<int>(std::lround(leftPx)), oy = static_cast<int>(std::lround(topPx));
  for (int y = 0; y < conv->h; ++y) {
    int ty = oy + y;
    if (ty < 0 || ty >= ph_) continue;
    auto* row = static_cast<Uint8*>(conv->pixels) + y * conv->pitch;
    for (int x = 0; x < conv->w; ++x) {
      int tx = ox + x;
      if (tx < 0 || tx >= pw_) continue;
      float a = row[x * 4 + 3] / 255.f;
      if (a > 0) blendPixel(ty * pw_ + tx, tint, a);
    }
  }
  SDL_FreeSurface(conv);
}

// y is the vertical middle of the whole block of lines; x is the left edge, centre or right edge
// of each line, as align says.
void Canvas::text(Fonts& fonts, const std::string& text, float size, float x, float y, Align align,
                  const Color& color, const Color& outline, float outlineWidth, float maxWidth) {
  if (text.empty()) return;
  std::vector<std::string> lines = splitLines(text);
  int px = static_cast<int>(std::lround(size * scale_));
  TTF_Font* font = nullptr;
  // Shrinks a pixel at a time until the widest line fits. If none fits, the 8 pixel font is used
  // although it is too wide; a size that rounds below 8 draws nothing.
  for (; px >= 8; --px) {
    font = fonts.get(px);
    if (!font) return;
    int widest = 0;
    for (auto& line : lines) {
      int w = 0, h = 0;
      TTF_SizeUTF8(font, line.c_str(), &w, &h);
      widest = std::max(widest, w);
    }
    if (maxWidth <= 0 || widest + 2 * outlineWidth * scale_ <= maxWidth * scale_) break;
  }
  if (!font) return;
  int lineHeight = TTF_FontLineSkip(font);
  // Half the block's height above y: three lines of 20 pixels start 30 pixels higher.
  float top = y * scale_ - lineHeight * lines.size() / 2.f;
  SDL_Color white{255, 255, 255, 255};
  int outlinePx = static_cast<int>(std::lround(outlineWidth * scale_));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // An empty line draws nothing but keeps its height, since each top is computed from i.
    if (lines[i].empty()) continue;
    SDL_Surface* body = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white);
    if (!body) continue;
    float left = x * scale_;
    if (align == Align::kCenter) left -= body->w / 2.f;
    if (align == Align::kRight) left -= body->w;
    float lineTop = top + lineHeight * i;
    if (outlinePx > 0) {
      TTF_SetFontOutline(font, outlinePx);
      SDL_Surface* ring = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white);
      // The outline is a setting of the cached font, so it is reset before the next body or a
      // later call uses that font.
      TTF_SetFontOutline(font, 0);
      if (ring) {
        // The outlined image is larger by outlinePx on each side, hence the shift. It goes down
        // first so the body covers its inner part.
        blitText(ring, left - outlinePx, lineTop - outlinePx, outline);
        SDL_FreeSurface(ring);
      }
    }
    blitText(body, left, lineTop, color);
    SDL_FreeSurface(body);
  }
}

// The caller must free the surface; null means it could not be created.
SDL_Surface* Canvas::toSurface() const {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pw_, ph_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  for (int y = 0; y < ph_; ++y) {
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < pw_; ++x) {
      const float* p = &rgba_[(static_cast<std::size_t>(y) * pw_ + x) * 4];
      float a = p[3];
      auto to8 = [](float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255)); };
      // Dividing by alpha turns the stored values back to straight colour; empty pixels become 0
      // without a division by zero.
      row[x * 4 + 0] = to8(a > 0 ? p[0] / a : 0);
      row[x * 4 + 1] = to8(a > 0 ? p[1] / a : 0);
      row[x * 4 + 2] = to8(a > 0 ? p[2] / a : 0);
      row[x * 4 + 3] = to8(a);
    }
  }
  return s;
}

}  // namespace assetgen
