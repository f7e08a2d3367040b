// A small anti-aliased raster canvas for the generated placeholder pictures.
// Coordinates are design units (y down, origin top-left); the canvas holds
// scale × units pixels. Shapes are signed-distance functions, so every edge is
// smoothed by one pixel without supersampling.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};

// "#rrggbb" or "#rrggbbaa"; returns false on a malformed text.
bool parseColor(const std::string& text, Color& out);
Color mix(const Color& a, const Color& b, float t);
Color lighter(const Color& c, float t);  // towards white
Color darker(const Color& c, float t);   // towards black
Color withAlpha(Color c, float a);

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};

// Signed distance in design units (negative inside) with a bounding box that
// holds every point closer than one unit, so fills skip the rest.
struct Sdf {
  std::function<float(float x, float y)> d;
  Rect box;
  float operator()(float x, float y) const { return d(x, y); }
};

namespace sdf {
Sdf roundBox(float x, float y, float w, float h, float r);  // top-left, size, radius
Sdf circle(float cx, float cy, float r);
Sdf ellipse(float cx, float cy, float rx, float ry);
Sdf capsule(float ax, float ay, float bx, float by, float r);
Sdf polygon(std::vector<std::pair<float, float>> points);
Sdf unite(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
}  // namespace sdf

enum class Align { kLeft, kCenter, kRight };

class Fonts {
 public:
  explicit Fonts(std::string path) : path_(std::move(path)) {}
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  TTF_Font* get(int pixelSize);  // nullptr when the font cannot be opened

 private:
  std::string path_;
  std::map<int, TTF_Font*> fonts_;
};

class Canvas {
 public:
  Canvas(float widthUnits, float heightUnits, float scale);

  float width() const { return w_; }
  float height() const { return h_; }
  int pixelWidth() const { return pw_; }
  int pixelHeight() const { return ph_; }

  void clear(const Color& c);
  // Fills the shape; colorAt gives the colour at a point (for gradients).
  void fill(const Sdf& shape, const Color& c);
  void fill(const Sdf& shape, const std::function<Color(float x, float y)>& colorAt);
  void stroke(const Sdf& shape, float width, const Color& c);
  // Vertical gradient over a shape, top colour at y0 and bottom at y1.
  void fillGradient(const Sdf& shape, const Color& top, const Color& bottom, float y0, float y1);

  // Text centred on (x, y) vertically; x is the left edge, centre or right
  // edge by align. The size shrinks until the widest line fits maxWidth.
  void text(Fonts& fonts, const std::string& text, float size, float x, float y, Align align,
            const Color& color, const Color& outline, float outlineWidth, float maxWidth);

  // Multiplies the alpha of every pixel inside the shape (0 keeps nothing).
  void cutOut(const Sdf& shape, float keep);

  // 8-bit straight-alpha RGBA surface; the caller frees it.
  SDL_Surface* toSurface() const;

 private:
  void blendPixel(int i, const Color& c, float coverage);
  void forBox(const Sdf& shape,
              const std::function<void(int index, float coverage, float x, float y)>& body);
  void blitText(SDL_Surface* s, float leftPx, float topPx, const Color& tint);

  float w_, h_, scale_;
  int pw_, ph_;
  std::vector<float> rgba_;  // premultiplied
};

}  // namespace assetgen
