/*
 * Parses the picture manifest and paints its entries. parsePictureManifest turns each line into
 * one entry, or several for a numbered range; drawPicture looks up the function for the entry's
 * kind, hands it the options and then lays the caption on top. The kinds share helpers for
 * symbols, decorations, patterns and figures, and later fills cover earlier ones. Options and
 * drawing share one error string: a bad value is noted there while painting goes on, and
 * drawPicture reports the failure afterwards. Canvas y runs down, so options measured from the
 * lower edge go through fromBottom.
 */
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "figures.h"
#include "manifest.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265f;

Color rgb(int r, int g, int b, float a = 1) { return {r / 255.f, g / 255.f, b / 255.f, a}; }

const Color kWhite = rgb(255, 255, 255);
const Color kInk = rgb(46, 58, 89);

// Empty parts are dropped, so "a,,b" gives two parts and not three. A field therefore cannot be
// left out by leaving it blank, as the ones after it would move up.
std::vector<std::string> splitList(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep))
    if (!part.empty()) out.push_back(part);
  return out;
}

// Typed access to the options of one entry; bad values are collected.
class Options {
 public:
  // Both arguments are kept by reference and must outlive this object. The const methods can still
  // record an error, because the text they write belongs to the caller.
  Options(const PictureEntry& e, std::string& error) : e_(e), error_(error) {}
  bool has(const std::string& k) const { return e_.options.count(k) != 0; }
  std::string str(const std::string& k, const std::string& def = "") const {
    auto it = e_.options.find(k);
    return it == e_.options.end() ? def : it->second;
  }
  // The default applies just when the key is absent. A value that is empty or has trailing
  // characters, such as "12px", is reported; the call still returns what strtof read, 12 here, so
  // drawing can go on until drawPicture checks the error.
  float num(const std::string& k, float def) const {
    auto it = e_.options.find(k);
    if (it == e_.options.end()) return def;
    char* end = nullptr;
    float v = std::strtof(it->second.c_str(), &end);
    if (end == it->second.c_str() || *end != '\0') bad(k);
    return v;
  }
  // After a malformed colour the result is only there to let the drawing finish, since the picture
  // is then rejected.
  Color col(const std::string& k, const Color& def) const {
    auto it = e_.options.find(k);
    if (it == e_.options.end()) return def;
    Color c;
    if (!parseColor(it->second, c)) bad(k);
    return c;
  }
  // More lenient than num: an unreadable part counts as 0 and no error is noted. A missing key
  // gives an empty list, and callers that need a fixed count of numbers compare the size before
  // they index.
  std::vector<float> nums(const std::string& k) const {
    std::vector<float> v;
    for (auto& s : splitList(str(k), ',')) v.push_back(std::strtof(s.c_str(), nullptr));
    return v;
  }
  // Keeps the first problem, so the message names the value that went wrong first and later ones
  // do not replace it.
  void bad(const std::string& k) const {
    if (error_.empty()) error_ = "bad value for " + k;
  }

 private:
  const PictureEntry& e_;
  std::string& error_;
};

// ---- Glyphs: small symbols drawn centred on (cx, cy) within size s. ----

void heartShape(Canvas& c, float cx, float cy, float s, const Color& col) {
  // The lobes reach 1.95 r to either side, which makes the heart slightly wider than s: for s 20,
  // r is 5.4 and the width about 21.
  float r = s * 0.27f;
  Sdf h = sdf::unite(sdf::circle(cx - r * 0.95f, cy - r * 0.35f, r),
                     sdf::circle(cx + r * 0.95f, cy - r * 0.35f, r));
  // Joining the lobes and the point into one shape before filling lays the colour once. Separate
  // fills would show darker overlaps with the translucent hearts that several callers ask for.
  h = sdf::unite(h, sdf::polygon({{cx - r * 1.88f, cy - r * 0.05f},
                                  {cx + r * 1.88f, cy - r * 0.05f},
                                  {cx, cy + s * 0.45f}}));
  c.fill(h, col);
}

// Ten corners, 36 degrees apart, switch between an outer and an inner radius. The first angle of
// -90 degrees points up because y runs down. For s 20 the radii are 10 and about 4.3.
Sdf starShape(float cx, float cy, float s) {
  std::vector<std::pair<float, float>> pts;
  for (int i = 0; i < 10; ++i) {
    float a = -kPi / 2 + i * kPi / 5;
    float r = (i % 2 == 0) ? s / 2 : s / 4.6f;
    pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return sdf::polygon(pts);
}

// An unknown name draws nothing and reports nothing, so a misspelt icon leaves an empty place in
// the picture. A new symbol should stay within about s / 2 of the centre, since callers size their
// surroundings by s.
void glyph(Canvas& c, const std::string& name, float cx, float cy, float s, const Color& col) {
  if (name == "heart") {
    heartShape(c, cx, cy, s, col);
  } else if (name == "star") {
    c.fill(starShape(cx, cy, s), col);
  } else if (name == "coin") {
    // The highest coin is painted first and the lowest last, each over the foot of the one above.
    // For s 50 their centres lie at cy - 5, cy + 3 and cy + 11. The darker ellipse beneath each
    // face shows as the coin's edge.
    for (int i = 2; i >= 0; --i) {
      float y = cy + s * 0.22f - i * s * 0.16f;
      c.fill(sdf::ellipse(cx, y, s * 0.4f, s * 0.15f), darker(col, 0.25f));
      c.fill(sdf::ellipse(cx, y - s * 0.04f, s * 0.4f, s * 0.14f), col);
    }
  } else if (name == "trophy") {
    c.fill(sdf::roundBox(cx - s * 0.3f, cy - s * 0.42f, s * 0.6f, s * 0.42f, s * 0.18f), col);
    c.stroke(sdf::circle(cx - s * 0.32f, cy - s * 0.25f, s * 0.11f), s * 0.06f, col);
    c.stroke(sdf::circle(cx + s * 0.32f, cy - s * 0.25f, s * 0.11f), s * 0.06f, col);
    c.fill(sdf::roundBox(cx - s * 0.06f, cy, s * 0.12f, s * 0.22f, 1), col);
    c.fill(sdf::roundBox(cx - s * 0.26f, cy + s * 0.2f, s * 0.52f, s * 0.14f, s * 0.04f), col);
  } else if (name == "book") {
    c.fill(sdf::roundBox(cx - s * 0.42f, cy - s * 0.32f, s * 0.4f, s * 0.62f, s * 0.05f), col);
    c.fill(sdf::roundBox(cx + s * 0.02f, cy - s * 0.32f, s * 0.4f, s * 0.62f, s * 0.05f), col);
    // The spine fills the gap of 0.04 s left between the two pages and stands out a little at both
    // ends.
    c.fill(sdf::roundBox(cx - s * 0.02f, cy - s * 0.34f, s * 0.04f, s * 0.66f, 0),
           darker(col, 0.3f));
  } else if (name == "back") {
    c.fill(sdf::polygon({{cx - s * 0.42f, cy},
                         {cx - s * 0.05f, cy - s * 0.36f},
                         {cx - s * 0.05f, cy + s * 0.36f}}),
           col);
    c.fill(sdf::roundBox(cx - s * 0.12f, cy - s * 0.12f, s * 0.52f, s * 0.24f, s * 0.06f), col);
  } else if (name == "bolt") {
    c.fill(sdf::polygon({{cx + s * 0.12f, cy - s * 0.48f},
                         {cx - s * 0.3f, cy + s * 0.06f},
                         {cx - s * 0.02f, cy + s * 0.06f},
                         {cx - s * 0.14f, cy + s * 0.48f},
                         {cx + s * 0.3f, cy - s * 0.08f},
                         {cx + s * 0.02f, cy - s * 0.08f}}),
           col);
  } else if (name == "share") {
    // Three linked dots: the mark for passing something on, in no language.
    const float ax = cx + s * 0.28f, ay = cy - s * 0.3f, bx = cx - s * 0.28f, dy = cy + s * 0.3f;
    c.fill(sdf::capsule(bx, cy, ax, ay, s * 0.06f), col);
    c.fill(sdf::capsule(bx, cy, ax, dy, s * 0.06f), col);
    for (auto [x, y] : {std::pair{ax, ay}, std::pair{bx, cy}, std::pair{ax, dy}})
      c.fill(sdf::circle(x, y, s * 0.16f), col);
  } else if (name == "play") {
    c.fill(sdf::polygon({{cx - s * 0.25f, cy - s * 0.34f},
                         {cx + s * 0.36f, cy},
                         {cx - s * 0.25f, cy + s * 0.34f}}),
           col);
  } else if (name == "clover") {
    float r = s * 0.19f;
    for (int i = 0; i < 4; ++i) {
      // The extra 45 degrees put the leaves on the diagonals. Their radius is slightly more than
      // their distance from the centre, so the four meet without a hole in the middle.
      float a = i * kPi / 2 + kPi / 4;
      c.fill(sdf::circle(cx + std::cos(a) * r, cy + std::sin(a) * r, r * 1.05f), col);
    }
    c.fill(sdf::capsule(cx, cy, cx + s * 0.22f, cy + s * 0.42f, s * 0.05f), col);
  } else if (name == "lock") {
    // The shackle is a whole rounded outline; the body painted over it hides the lower part, so
    // just the bow is left standing out.
    c.stroke(sdf::roundBox(cx - s * 0.22f, cy - s * 0.45f, s * 0.44f, s * 0.5f, s * 0.2f),
             s * 0.09f, col);
    c.fill(sdf::roundBox(cx - s * 0.34f, cy - s * 0.1f, s * 0.68f, s * 0.52f, s * 0.08f), col);
    c.fill(sdf::circle(cx, cy + s * 0.12f, s * 0.07f), rgb(255, 255, 255, 0.8f));
  } else if (name == "check") {
    c.fill(sdf::capsule(cx - s * 0.32f, cy, cx - s * 0.08f, cy + s * 0.26f, s * 0.09f), col);
    c.fill(sdf::capsule(cx - s * 0.08f, cy + s * 0.26f, cx + s * 0.36f, cy - s * 0.28f, s * 0.09f),
           col);
  } else if (name == "note") {
    c.fill(sdf::ellipse(cx - s * 0.14f, cy + s * 0.28f, s * 0.17f, s * 0.13f), col);
    c.fill(sdf::roundBox(cx - s * 0.01f, cy - s * 0.4f, s * 0.07f, s * 0.68f, 0), col);
    c.fill(sdf::polygon({{cx + s * 0.06f, cy - s * 0.4f},
                         {cx + s * 0.32f, cy - s * 0.22f},
                         {cx + s * 0.06f, cy - s * 0.16f}}),
           col);
  } else if (name == "speaker" || name == "mute") {
    // Both symbols share the loudspeaker body; the branch below adds sound waves or a cross on its
    // right.
    c.fill(sdf::roundBox(cx - s * 0.4f, cy - s * 0.14f, s * 0.2f, s * 0.28f, s * 0.03f), col);
    c.fill(sdf::polygon({{cx - s * 0.24f, cy - s * 0.14f},
                         {cx + s * 0.02f, cy - s * 0.38f},
                         {cx + s * 0.02f, cy + s * 0.38f},
                         {cx - s * 0.24f, cy + s * 0.14f}}),
           col);
    if (name == "speaker") {
      for (float r : {0.18f, 0.32f}) {
        // The box cuts the circle off on the left, so the waves open away from the loudspeaker and
        // do not run across it.
        Sdf arc = sdf::intersect(sdf::circle(cx + s * 0.06f, cy, s * r),
                                 sdf::roundBox(cx + s * 0.1f, cy - s, s, 2 * s, 0));
        c.stroke(arc, s * 0.06f, col);
      }
    } else {
      c.fill(
          sdf::capsule(cx + s * 0.12f, cy - s * 0.16f, cx + s * 0.42f, cy + s * 0.16f, s * 0.05f),
          col);
      c.fill(
          sdf::capsule(cx + s * 0.12f, cy + s * 0.16f, cx + s * 0.42f, cy - s * 0.16f, s * 0.05f),
          col);
    }
  } else if (name == "sparkle") {
    // Long points at s / 2 and inner corners at 0.1 s give the four-pointed shape; moving the
    // inner corners outwards makes it plumper.
    c.fill(sdf::polygon({{cx, cy - s / 2},
                         {cx + s * 0.1f, cy - s * 0.1f},
                         {cx + s / 2, cy},
                         {cx + s * 0.1f, cy + s * 0.1f},
                         {cx, cy + s / 2},
                         {cx - s * 0.1f, cy + s * 0.1f},
                         {cx - s / 2, cy},
                         {cx - s * 0.1f, cy - s * 0.1f}}),
           col);
  } else if (name == "broom") {
    c.fill(sdf::capsule(cx + s * 0.3f, cy - s * 0.45f, cx - s * 0.05f, cy + s * 0.1f, s * 0.05f),
           darker(col, 0.3f));
    c.fill(sdf::polygon({{cx - s * 0.12f, cy},
                         {cx + s * 0.08f, cy + s * 0.12f},
                         {cx - s * 0.1f, cy + s * 0.48f},
                         {cx - s * 0.45f, cy + s * 0.3f}}),
           col);
  } else if (name == "film") {
    c.fill(sdf::roundBox(cx - s * 0.42f, cy - s * 0.3f, s * 0.84f, s * 0.6f, s * 0.1f), col);
    c.fill(sdf::polygon({{cx - s * 0.1f, cy - s * 0.16f},
                         {cx + s * 0.16f, cy},
                         {cx - s * 0.1f, cy + s * 0.16f}}),
           rgb(255, 255, 255));
  } else if (name == "question") {
    // drawn as text by the caller
  }
}

// ---- Decorations of scenes. ----

struct SceneBox {
  // The area a decoration may use, in canvas units: the picture without its padding.
  Rect r;
  float ground;  // y of the ground line
};

// groundY is the foot of the trunk and h the rough height, with the crown ending at 0.92 h. The
// trunk goes first so that the crown covers its upper end.
void tree(Canvas& c, float x, float groundY, float h) {
  c.fill(sdf::roundBox(x - h * 0.06f, groundY - h * 0.45f, h * 0.12f, h * 0.45f, h * 0.03f),
         rgb(150, 100, 60));
  c.fill(sdf::circle(x, groundY - h * 0.62f, h * 0.3f), rgb(96, 186, 112));
  c.fill(sdf::circle(x - h * 0.17f, groundY - h * 0.5f, h * 0.2f), rgb(80, 170, 100));
  c.fill(sdf::circle(x + h * 0.18f, groundY - h * 0.52f, h * 0.2f), rgb(110, 196, 120));
}

// The puffs are united before the fill because the white is slightly transparent, and overlapping
// separate fills would show as brighter patches.
void cloud(Canvas& c, float x, float y, float s) {
  Color w = rgb(255, 255, 255, 0.92f);
  Sdf cl = sdf::unite(sdf::ellipse(x, y, s, s * 0.38f),
                      sdf::circle(x - s * 0.3f, y - s * 0.2f, s * 0.35f));
  cl = sdf::unite(cl, sdf::circle(x + s * 0.25f, y - s * 0.28f, s * 0.42f));
  c.fill(cl, w);
}

// top and bottom are canvas y values, so top is the smaller number.
void building(Canvas& c, float x, float w, float top, float bottom, const Color& col) {
  c.fill(sdf::roundBox(x, top, w, bottom - top, 3), col);
  Color win = rgb(255, 236, 160, 0.9f);
  // Windows have a fixed size of 7 by 8 units, so a larger building gets more of them and not
  // bigger ones. The bounds drop a window that would touch the edge: at a width of 40 they fit at
  // x + 6 and x + 18, but one at x + 30 would end past x + 36.
  for (float y = top + 8; y + 8 < bottom - 6; y += 14)
    for (float wx = x + 6; wx + 7 < x + w - 4; wx += 12)
      c.fill(sdf::roundBox(wx, y, 7, 8, 1.5f), win);
}

// Draws one named decoration and returns false, with nothing drawn, for an unknown name. Things in
// the sky are placed by fractions of the box from its top, things on the ground by distances from
// the ground line. Each call paints over what is there, so the order in the manifest decides what
// lies in front.
bool deco(Canvas& c, const std::string& name, const SceneBox& s) {
  const Rect& r = s.r;
  float gx = r.x, gw = r.w, g = s.ground, top = r.y;
  // One hundredth of the shorter side. Positions follow the width and height of the box while
  // sizes follow u, so shapes keep their proportions: a scene of 320 by 200 has u = 2, and the
  // sun's disc gets a radius of 16.
  float u = std::min(r.w, r.h) / 100.f;  // size unit
  if (name == "sun") {
    c.fill(sdf::circle(gx + gw * 0.84f, top + r.h * 0.14f, 12 * u), rgb(255, 210, 90, 0.35f));
    c.fill(sdf::circle(gx + gw * 0.84f, top + r.h * 0.14f, 8 * u), rgb(255, 200, 70));
  } else if (name == "moon") {
    // A second circle, moved up and to the right, is taken out of the first, which leaves the
    // crescent.
    Sdf m = sdf::subtract(sdf::circle(gx + gw * 0.82f, top + r.h * 0.15f, 8 * u),
                          sdf::circle(gx + gw * 0.86f, top + r.h * 0.12f, 7 * u));
    c.fill(m, rgb(255, 240, 170));
  } else if (name == "stars") {
    const float pos[][2] = {{0.1f, 0.1f},  {0.3f, 0.2f},  {0.5f, 0.08f}, {0.65f, 0.22f},
                            {0.2f, 0.32f}, {0.9f, 0.34f}, {0.42f, 0.3f}, {0.75f, 0.06f}};
    for (auto& p : pos)
      glyph(c, "sparkle", gx + gw * p[0], top + r.h * p[1], 5 * u, rgb(255, 246, 200));
  } else if (name == "clouds") {
    cloud(c, gx + gw * 0.22f, top + r.h * 0.16f, 12 * u);
    cloud(c, gx + gw * 0.6f, top + r.h * 0.1f, 9 * u);
  } else if (name == "hearts") {
    // The first two numbers are fractions of the box, the third is the heart's size in u.
    const float pos[][3] = {
        {0.12f, 0.16f, 8}, {0.86f, 0.2f, 10}, {0.5f, 0.08f, 6}, {0.3f, 0.3f, 5}, {0.7f, 0.34f, 6}};
    for (auto& p : pos)
      heartShape(c, gx + gw * p[0], top + r.h * p[1], p[2] * u, rgb(255, 120, 150, 0.75f));
  } else if (name == "trees") {
    tree(c, gx + gw * 0.1f, g + 2 * u, 38 * u);
    tree(c, gx + gw * 0.9f, g + 2 * u, 44 * u);
  } else if (name == "waves") {
    c.fill(sdf::roundBox(gx, g - 10 * u, gw, 14 * u, 0), rgb(90, 170, 230));
    // Crests sit side by side, 16 u wide, along the upper edge of the water. A box 100 u wide gets
    // seven, starting at 0, 16 and so on up to 96 u.
    for (float x = gx; x < gx + gw; x += 16 * u)
      c.fill(sdf::ellipse(x + 8 * u, g - 10 * u, 8 * u, 3 * u), rgb(200, 235, 255));
  } else if (name == "buildings") {
    building(c, gx + gw * 0.04f, gw * 0.2f, g - 50 * u, g, rgb(150, 160, 200));
    building(c, gx + gw * 0.27f, gw * 0.16f, g - 66 * u, g, rgb(130, 140, 185));
    building(c, gx + gw * 0.74f, gw * 0.22f, g - 56 * u, g, rgb(160, 150, 200));
  } else if (name == "flowers") {
    const Color cols[] = {rgb(255, 120, 150), rgb(255, 210, 90), rgb(190, 140, 240),
                          rgb(255, 160, 90)};
    // Twelve flowers spread from 4 to about 95 percent of the width. i % 3 staggers them in three
    // rows, 6, 11 and 16 u below the ground line, so they need a ground strip deep enough to stand
    // on.
    for (int i = 0; i < 12; ++i) {
      float x = gx + gw * (0.04f + i * 0.083f), y = g + (i % 3) * 5 * u + 6 * u;
      c.fill(sdf::capsule(x, y, x, y + 6 * u, 0.8f * u), rgb(80, 160, 90));
      for (int k = 0; k < 5; ++k) {
        float a = k * 2 * kPi / 5;
        c.fill(sdf::circle(x + std::cos(a) * 2.4f * u, y + std::sin(a) * 2.4f * u, 1.9f * u),
               cols[i % 4]);
      }
      c.fill(sdf::circle(x, y, 1.3f * u), rgb(255, 240, 170));
    }
  } else if (name == "fireworks") {
    const float pos[][3] = {{0.25f, 0.2f, 16}, {0.72f, 0.14f, 20}, {0.52f, 0.3f, 11}};
    const Color cols[] = {rgb(255, 140, 170), rgb(255, 220, 110), rgb(140, 220, 255)};
    for (int i = 0; i < 3; ++i) {
      float cx = gx + gw * pos[i][0], cy = top + r.h * pos[i][1], rr = pos[i][2] * u;
      // Rays start at 35 percent of the radius, which leaves the middle of the burst open, and
      // stand 30 degrees apart.
      for (int k = 0; k < 12; ++k) {
        float a = k * kPi / 6;
        c.fill(sdf::capsule(cx + std::cos(a) * rr * 0.35f, cy + std::sin(a) * rr * 0.35f,
                            cx + std::cos(a) * rr, cy + std::sin(a) * rr, 0.9f * u),
               cols[i]);
      }
    }
  } else if (name == "mountains") {
    c.fill(sdf::polygon({{gx - 10 * u, g}, {gx + gw * 0.3f, g - 55 * u}, {gx + gw * 0.62f, g}}),
           rgb(120, 150, 190));
    // The nearer mountain comes second and covers the foot of the first; its snow cap must follow
    // it.
    c.fill(
        sdf::polygon({{gx + gw * 0.4f, g}, {gx + gw * 0.72f, g - 70 * u}, {gx + gw + 10 * u, g}}),
        rgb(100, 130, 175));
    c.fill(sdf::polygon({{gx + gw * 0.72f, g - 70 * u},
                         {gx + gw * 0.64f, g - 54 * u},
                         {gx + gw * 0.8f, g - 54 * u}}),
           rgb(255, 255, 255));
  } else if (name == "ferris") {
    // The centre lies 48 u above the ground with a rim of 34 u, so even the lowest cabin, which
    // hangs 4 u below the rim, clears the ground by 10 u. Change these numbers together.
    float cx = gx + gw * 0.72f, cy = g - 48 * u, rr = 34 * u;
    c.fill(sdf::polygon({{cx, cy}, {cx - 16 * u, g}, {cx + 16 * u, g}}), rgb(180, 120, 200));
    c.stroke(sdf::circle(cx, cy, rr), 2.5f * u, rgb(240, 110, 160));
    for (int k = 0; k < 8; ++k) {
      float a = k * kPi / 4;
      c.fill(sdf::capsule(cx, cy, cx + std::cos(a) * rr, cy + std::sin(a) * rr, 0.8f * u),
             rgb(240, 110, 160));
      c.fill(sdf::roundBox(cx + std::cos(a) * rr - 4 * u, cy + std::sin(a) * rr - 3 * u, 8 * u,
                           7 * u, 2 * u),
             k % 2 ? rgb(255, 210, 90) : rgb(120, 200, 240));
    }
  } else if (name == "fish") {
    const float pos[][2] = {{0.2f, 0.3f}, {0.55f, 0.18f}, {0.8f, 0.42f}, {0.38f, 0.5f}};
    const Color cols[] = {rgb(255, 170, 80), rgb(255, 120, 140), rgb(255, 220, 90),
                          rgb(140, 220, 200)};
    // The fish look left: the eye is on the side of the smaller x and the tail on the other.
    for (int i = 0; i < 4; ++i) {
      float x = gx + gw * pos[i][0], y = top + r.h * pos[i][1];
      c.fill(sdf::ellipse(x, y, 7 * u, 4 * u), cols[i]);
      c.fill(sdf::polygon({{x + 6 * u, y}, {x + 12 * u, y - 4 * u}, {x + 12 * u, y + 4 * u}}),
             cols[i]);
      c.fill(sdf::circle(x - 3.5f * u, y - 1 * u, 0.9f * u), kInk);
    }
  } else if (name == "table") {
    float x = gx + gw * 0.5f;
    c.fill(sdf::roundBox(x - 30 * u, g - 24 * u, 60 * u, 6 * u, 2 * u), rgb(255, 255, 255));
    c.fill(sdf::roundBox(x - 28 * u, g - 19 * u, 56 * u, 4 * u, 1 * u), rgb(230, 120, 140));
    c.fill(sdf::roundBox(x - 3 * u, g - 18 * u, 6 * u, 18 * u, 1 * u), rgb(150, 100, 60));
  } else if (name == "candles") {
    float x = gx + gw * 0.5f;
    // The candles end 24 u above the ground, exactly the height of the top of the "table"
    // decoration, so the two fit together when a scene names both. Moving one means moving the
    // other.
    for (float dx : {-8.f, 8.f}) {
      c.fill(sdf::roundBox(x + dx * u - 1.5f * u, g - 34 * u, 3 * u, 10 * u, 1 * u),
             rgb(255, 250, 235));
      c.fill(sdf::ellipse(x + dx * u, g - 37 * u, 1.8f * u, 3 * u), rgb(255, 190, 70));
    }
  } else if (name == "bench") {
    float x = gx + gw * 0.5f;
    c.fill(sdf::roundBox(x - 30 * u, g - 22 * u, 60 * u, 5 * u, 1.5f * u), rgb(170, 110, 70));
    c.fill(sdf::roundBox(x - 30 * u, g - 34 * u, 60 * u, 5 * u, 1.5f * u), rgb(170, 110, 70));
    for (float dx : {-24.f, 24.f})
      c.fill(sdf::roundBox(x + dx * u - 2 * u, g - 34 * u, 4 * u, 34 * u, 1 * u), rgb(120, 80, 50));
  } else if (name == "plates") {
    float x = gx + gw * 0.8f;
    // Each plate lies 5 u higher than the one before and is painted over it, in two alternating
    // shades that keep the edges apart.
    for (int i = 0; i < 5; ++i)
      c.fill(sdf::ellipse(x, g - 8 * u - i * 5 * u, 16 * u, 3.5f * u),
             i % 2 ? rgb(235, 245, 255) : rgb(200, 225, 245));
    for (int i = 0; i < 6; ++i)
      c.stroke(sdf::circle(x - 20 * u + i * 7 * u, g - 40 * u - (i % 3) * 7 * u, 3 * u), 0.8f * u,
               rgb(150, 200, 240));
  } else if (name == "wheel") {
    float x = gx + gw * 0.78f, y = g - 22 * u;
    c.stroke(sdf::circle(x, y, 20 * u), 3 * u, rgb(60, 60, 70));
    for (int k = 0; k < 8; ++k) {
      float a = k * kPi / 4;
      c.fill(sdf::capsule(x, y, x + std::cos(a) * 19 * u, y + std::sin(a) * 19 * u, 0.5f * u),
             rgb(120, 120, 130));
    }
    c.fill(sdf::circle(x, y, 3 * u), rgb(240, 110, 110));
  } else if (name == "bread") {
    float x = gx + gw * 0.78f;
    c.fill(sdf::roundBox(x - 26 * u, g - 14 * u, 52 * u, 14 * u, 3 * u), rgb(170, 110, 70));
    for (int i = 0; i < 3; ++i)
      c.fill(sdf::ellipse(x - 16 * u + i * 16 * u, g - 20 * u, 8 * u, 6 * u), rgb(230, 170, 90));
  } else if (name == "music") {
    glyph(c, "note", gx + gw * 0.2f, top + r.h * 0.25f, 16 * u, rgb(255, 130, 170));
    glyph(c, "note", gx + gw * 0.8f, top + r.h * 0.2f, 20 * u, rgb(120, 150, 240));
    glyph(c, "note", gx + gw * 0.62f, top + r.h * 0.38f, 12 * u, rgb(255, 190, 80));
  } else if (name == "books") {
    float x = gx + gw * 0.8f;
    const Color cols[] = {rgb(240, 120, 120), rgb(120, 170, 240), rgb(255, 200, 90),
                          rgb(130, 200, 150)};
    // Every second book is moved 3 u to the right, so that the pile looks uneven.
    for (int i = 0; i < 4; ++i)
      c.fill(
          sdf::roundBox(x - 18 * u + (i % 2) * 3 * u, g - 7 * u - i * 7 * u, 34 * u, 6 * u, 1 * u),
          cols[i]);
  } else if (name == "board") {
    c.fill(sdf::roundBox(gx + gw * 0.55f, top + r.h * 0.12f, gw * 0.4f, r.h * 0.32f, 3 * u),
           rgb(60, 110, 90));
    c.stroke(sdf::roundBox(gx + gw * 0.55f, top + r.h * 0.12f, gw * 0.4f, r.h * 0.32f, 3 * u),
             2 * u, rgb(170, 120, 80));
    c.fill(sdf::capsule(gx + gw * 0.6f, top + r.h * 0.22f, gx + gw * 0.82f, top + r.h * 0.22f,
                        0.8f * u),
           rgb(240, 240, 240));
    c.fill(
        sdf::capsule(gx + gw * 0.6f, top + r.h * 0.3f, gx + gw * 0.75f, top + r.h * 0.3f, 0.8f * u),
        rgb(240, 240, 240));
  } else if (name == "cup") {
    float x = gx + gw * 0.8f;
    c.fill(sdf::roundBox(x - 12 * u, g - 26 * u, 24 * u, 20 * u, 5 * u), rgb(255, 255, 255));
    c.stroke(sdf::circle(x + 14 * u, g - 17 * u, 5 * u), 2 * u, rgb(255, 255, 255));
    c.fill(sdf::ellipse(x, g - 5 * u, 18 * u, 3 * u), rgb(230, 230, 240));
    for (float dx : {-5.f, 3.f})
      c.fill(sdf::capsule(x + dx * u, g - 30 * u, x + (dx + 3) * u, g - 40 * u, 1.2f * u),
             rgb(255, 255, 255, 0.7f));
  } else if (name == "truck") {
    float x = gx + gw * 0.5f;
    c.fill(sdf::roundBox(x - 46 * u, g - 40 * u, 66 * u, 32 * u, 4 * u), rgb(255, 170, 80));
    c.fill(sdf::roundBox(x + 20 * u, g - 30 * u, 24 * u, 22 * u, 4 * u), rgb(240, 120, 90));
    c.fill(sdf::roundBox(x - 38 * u, g - 34 * u, 40 * u, 12 * u, 2 * u), rgb(255, 240, 200));
    // The wheels come after the body and cover its lower edge; they reach 1 u below the ground
    // line.
    for (float dx : {-30.f, 30.f}) {
      c.fill(sdf::circle(x + dx * u, g - 6 * u, 7 * u), rgb(60, 60, 70));
      c.fill(sdf::circle(x + dx * u, g - 6 * u, 2.5f * u), rgb(200, 200, 210));
    }
  } else if (name == "tv") {
    // Hung by a fraction of the height from the top, so the ground line does not move it.
    float x = gx + gw * 0.5f, y = top + r.h * 0.3f;
    c.fill(sdf::roundBox(x - 40 * u, y - 24 * u, 80 * u, 48 * u, 5 * u), rgb(70, 70, 90));
    c.fill(sdf::roundBox(x - 35 * u, y - 19 * u, 70 * u, 38 * u, 3 * u), rgb(150, 210, 250));
    glyph(c, "star", x, y, 20 * u, rgb(255, 220, 100));
  } else if (name == "frames") {
    const float pos[][2] = {{0.14f, 0.2f}, {0.5f, 0.16f}, {0.84f, 0.22f}};
    const Color cols[] = {rgb(250, 170, 150), rgb(150, 200, 240), rgb(190, 230, 160)};
    for (int i = 0; i < 3; ++i) {
      float x = gx + gw * pos[i][0], y = top + r.h * pos[i][1];
      c.fill(sdf::roundBox(x - 14 * u, y - 11 * u, 28 * u, 22 * u, 1 * u), rgb(200, 160, 80));
      c.fill(sdf::roundBox(x - 11 * u, y - 8 * u, 22 * u, 16 * u, 0), cols[i]);
    }
  } else if (name == "steam") {
    for (int i = 0; i < 4; ++i) {
      float x = gx + gw * (0.2f + i * 0.2f);
      // Puffs climb 8 u at a time and change sides, which gives the steam its wavering line.
      for (int k = 0; k < 3; ++k)
        c.fill(sdf::circle(x + (k % 2 ? 3 : -3) * u, g - 14 * u - k * 8 * u, 4 * u),
               rgb(255, 255, 255, 0.55f));
    }
    c.fill(sdf::roundBox(gx, g - 8 * u, gw, 10 * u, 4 * u), rgb(150, 210, 230));
  } else if (name == "boat") {
    float x = gx + gw * 0.5f;
    c.fill(sdf::polygon({{x - 50 * u, g - 22 * u},
                         {x + 50 * u, g - 22 * u},
                         {x + 38 * u, g - 6 * u},
                         {x - 38 * u, g - 6 * u}}),
           rgb(245, 245, 255));
    c.fill(sdf::roundBox(x - 20 * u, g - 36 * u, 40 * u, 14 * u, 3 * u), rgb(220, 230, 250));
    for (float dx : {-12.f, 0.f, 12.f})
      c.fill(sdf::circle(x + dx * u, g - 29 * u, 2.5f * u), rgb(255, 220, 120));
  } else if (name == "chapel") {
    float x = gx + gw * 0.5f;
    c.fill(sdf::roundBox(x - 30 * u, g - 52 * u, 60 * u, 52 * u, 2 * u), rgb(255, 250, 245));
    c.fill(sdf::polygon({{x - 36 * u, g - 50 * u}, {x + 36 * u, g - 50 * u}, {x, g - 80 * u}}),
           rgb(230, 130, 150));
    c.fill(sdf::roundBox(x - 1.5f * u, g - 96 * u, 3 * u, 16 * u, 0), rgb(255, 210, 90));
    c.fill(sdf::roundBox(x - 6 * u, g - 91 * u, 12 * u, 3 * u, 0), rgb(255, 210, 90));
    // The corner radius is half the door's width, so the top closes in a full round arch.
    c.fill(sdf::roundBox(x - 9 * u, g - 26 * u, 18 * u, 26 * u, 9 * u), rgb(170, 120, 80));
    heartShape(c, x, g - 40 * u, 10 * u, rgb(255, 120, 150));
  } else if (name == "stand") {
    float x = gx + gw * 0.76f;
    c.fill(sdf::roundBox(x - 28 * u, g - 28 * u, 56 * u, 28 * u, 2 * u), rgb(255, 230, 120));
    c.fill(sdf::polygon({{x - 34 * u, g - 44 * u},
                         {x + 34 * u, g - 44 * u},
                         {x + 30 * u, g - 34 * u},
                         {x - 30 * u, g - 34 * u}}),
           rgb(240, 110, 110));
    for (float dx : {-10.f, 8.f}) {
      c.fill(sdf::roundBox(x + dx * u - 4 * u, g - 40 * u, 8 * u, 11 * u, 1.5f * u),
             rgb(255, 250, 180, 0.9f));
    }
  } else if (name == "papers") {
    float x = gx + gw * 0.78f;
    for (int i = 0; i < 4; ++i)
      c.fill(sdf::roundBox(x - 18 * u, g - 6 * u - i * 6 * u, 36 * u, 5 * u, 1 * u),
             i % 2 ? rgb(240, 240, 235) : rgb(215, 215, 210));
    building(c, gx + gw * 0.02f, gw * 0.18f, g - 40 * u, g, rgb(240, 180, 150));
  } else if (name == "sparkles") {
    const float pos[][2] = {{0.15f, 0.25f}, {0.85f, 0.3f}, {0.6f, 0.12f}, {0.35f, 0.1f}};
    for (auto& p : pos)
      glyph(c, "sparkle", gx + gw * p[0], top + r.h * p[1], 9 * u, rgb(255, 250, 210));
  } else if (name == "window") {
    float x = gx + gw * 0.12f, y = top + r.h * 0.12f;
    c.fill(sdf::roundBox(x, y, gw * 0.3f, r.h * 0.32f, 3 * u), rgb(255, 255, 255));
    c.fill(sdf::roundBox(x + 3 * u, y + 3 * u, gw * 0.3f - 6 * u, r.h * 0.32f - 6 * u, 2 * u),
           rgb(170, 215, 250));
  } else if (name == "ring") {
    float x = gx + gw * 0.5f, y = top + r.h * 0.28f;
    c.stroke(sdf::circle(x, y + 4 * u, 10 * u), 2.5f * u, rgb(255, 210, 90));
    // The stone goes over the top of the ring, which lies 6 u above y, and hides the band there.
    c.fill(sdf::polygon({{x - 5 * u, y - 8 * u}, {x + 5 * u, y - 8 * u}, {x, y - 1 * u}}),
           rgb(180, 230, 255));
  } else if (name == "dust") {
    // The patches lie 14 to 22 u below the ground line, that is, on the floor.
    for (int i = 0; i < 4; ++i)
      c.fill(sdf::ellipse(gx + gw * (0.2f + i * 0.2f), g + 14 * u + (i % 2) * 8 * u, 5 * u, 3 * u),
             rgb(150, 140, 130, 0.5f));
  } else {
    // The caller names the unknown decoration in its own error message.
    return false;
  }
  return true;
}

// ---- Kinds. ----

Rect innerRect(const PictureEntry& e, const Options& o) {
  // pad is the margin on all four sides, and padl, padr, padt and padb replace it one by one. With
  // pad=4 and padt=10, a picture of 100 by 50 leaves an area at (4, 10) with a size of 92 by 36.
  // Margins are not compared with the picture's size, so they must stay below it.
  float pad = o.num("pad", 0);
  float l = o.num("padl", pad), r = o.num("padr", pad), t = o.num("padt", pad),
        b = o.num("padb", pad);
  return {l, t, e.width - l - r, e.height - t - b};
}

// Converts a y given from the bottom of the picture (the game's convention)
// into canvas space.
float fromBottom(const PictureEntry& e, float y) { return e.height - y; }

// Each item of figs is who:pose:face:f, where the parts after the name may be left off from the
// right and a final "f" mirrors the figure. "hero:wave:happy:f,dog" is a mirrored waving hero and
// a standing dog. The first unknown name ends the call with an error.
bool drawFigures(Canvas& c, const Options& o, const Rect& r, float ground, std::string& error) {
  auto figs = splitList(o.str("figs"), ',');
  if (figs.empty()) return true;
  auto xs = o.nums("figx");
  float h = o.num("figh", r.h * 0.55f);
  for (std::size_t i = 0; i < figs.size(); ++i) {
    auto parts = splitList(figs[i], ':');
    Pose p;
    if (parts.size() > 1) p.pose = parts[1];
    if (parts.size() > 2) p.face = parts[2];
    if (parts.size() > 3) p.flip = parts[3] == "f";
    // figx gives the centres as fractions of the area's width. Without a number for a figure it
    // falls on an even spread: two figures stand at 1/3 and 2/3.
    float fx = i < xs.size() ? xs[i] : (i + 1.f) / (figs.size() + 1.f);
    // The dog gets a box half as high and wider than a person's. The factor 0.62 matches the
    // heroine's width of 62 to 100, so height decides her scale; the father, 66 wide, is held by
    // the width and comes out at about 0.94 of h.
    float w = parts[0] == "dog" ? h * 0.9f : h * 0.62f;
    float fh = parts[0] == "dog" ? h * 0.5f : h;
    // The box ends at the ground line, and figures stand on the lower edge of their box.
    Rect box{r.x + r.w * fx - w / 2, ground - fh, w, fh};
    if (!drawFigure(c, parts[0], box, p)) {
      error = "unknown figure " + parts[0];
      return false;
    }
  }
  return true;
}

// Covers the area with one repeated motif. An unknown name, "none" included, draws nothing and is
// no error. Motifs start inside r but are not clipped to it, so one begun near the right or lower
// edge can run past it.
void pattern(Canvas& c, const std::string& name, const Rect& r, const Color& col) {
  if (name == "dots") {
    // Odd rows start 12 units further right, half a step, so the dots of one row sit between those
    // of the next.
    for (float y = r.y + 12; y < r.y + r.h; y += 24)
      for (float x = r.x + (static_cast<int>((y - r.y) / 24) % 2 ? 24.f : 12.f); x < r.x + r.w;
           x += 24)
        c.fill(sdf::circle(x, y, 3), col);
  } else if (name == "hearts") {
    for (float y = r.y + 20; y < r.y + r.h; y += 44)
      for (float x = r.x + (static_cast<int>((y - r.y) / 44) % 2 ? 40.f : 16.f); x < r.x + r.w;
           x += 48)
        heartShape(c, x, y, 12, col);
  } else if (name == "stripes") {
    // Each stripe leans right by the full height of the area, so the first must start that far to
    // the left, or the upper left corner would stay bare. Stripes are 12 wide with gaps of 16.
    for (float x = r.x - r.h; x < r.x + r.w; x += 28)
      c.fill(
          sdf::polygon({{x, r.y + r.h}, {x + 12, r.y + r.h}, {x + 12 + r.h, r.y}, {x + r.h, r.y}}),
          col);
  } else if (name == "planks") {
    // Each plank is 20 high with its seam in the last 1.5 units. The upright joints are 140 apart
    // and shift by 60 from row to row, so they do not line up.
    for (float y = r.y; y < r.y + r.h; y += 20) {
      c.fill(sdf::roundBox(r.x, y + 18.5f, r.w, 1.5f, 0), col);
      float off = static_cast<int>((y - r.y) / 20) % 2 ? 40.f : 100.f;
      for (float x = r.x + off; x < r.x + r.w; x += 140)
        c.fill(sdf::roundBox(x, y, 1.5f, 20, 0), col);
    }
  } else if (name == "tiles") {
    // Colours the squares whose column and row add up to an odd number. The square in the upper
    // left corner keeps the background.
    for (float y = r.y; y < r.y + r.h; y += 32)
      for (float x = r.x; x < r.x + r.w; x += 32)
        if ((static_cast<int>((x - r.x) / 32) + static_cast<int>((y - r.y) / 32)) % 2)
          c.fill(sdf::roundBox(x, y, 32, 32, 0), col);
  } else if (name == "marble") {
    // The outlines are drawn 1 unit inside each 40-unit slab, which leaves a double line between
    // neighbours. The slanting veins over them use half the colour's alpha.
    for (float y = r.y; y < r.y + r.h; y += 40)
      for (float x = r.x; x < r.x + r.w; x += 40)
        c.stroke(sdf::roundBox(x + 1, y + 1, 38, 38, 2), 1.2f, col);
    for (float x = r.x + 20; x < r.x + r.w; x += 80)
      c.fill(sdf::capsule(x, r.y + 5, x + 30, r.y + r.h - 5, 0.6f), withAlpha(col, 0.5f));
  }
}

// Paints from back to front: background, pattern, ground, decorations, band, figures, frame. The
// pattern therefore shows just above the ground, and the band dims the decorations but not the
// figures.
bool kindScene(Canvas& c, Fonts&, const PictureEntry& e, const Options& o, std::string& error) {
  Rect r = innerRect(e, o);
  Sdf all = sdf::roundBox(r.x, r.y, r.w, r.h, o.num("r", 0));
  c.fillGradient(all, o.col("fill", rgb(255, 246, 233)), o.col("fill2", rgb(255, 228, 232)), r.y,
                 r.y + r.h);
  pattern(c, o.str("pattern", "none"), r, o.col("patcol", rgb(255, 255, 255, 0.35f)));
  float groundFrac = o.num("ground", 0);
  // The option is the share of the height that the ground takes. At 0.25, an area 200 high that
  // starts at 0 has its ground line at y 150. At 0 the line is the lower edge and no ground is
  // painted.
  float ground = r.y + r.h * (1 - groundFrac);
  if (groundFrac > 0) {
    // Cutting the ground with the background shape keeps the rounded lower corners of the scene.
    c.fillGradient(sdf::intersect(all, sdf::roundBox(r.x, ground, r.w, r.h, 0)),
                   o.col("groundcol", rgb(150, 210, 130)),
                   darker(o.col("groundcol", rgb(150, 210, 130)), 0.12f), ground, r.y + r.h);
  }
  SceneBox sb{r, ground};
  // Decorations are painted in the order listed. An unknown one fails the whole picture, so a
  // spelling mistake does not slip through.
  for (auto& d : splitList(o.str("deco"), ',')) {
    if (!deco(c, d, sb)) {
      error = "unknown deco " + d;
      return false;
    }
  }
  if (o.has("band")) {
    // The y is measured from the top of the picture and not of the padded area, unlike most
    // options of the other kinds, which count from the bottom.
    auto b = o.nums("band");  // y from top, height
    if (b.size() == 2)
      c.fill(sdf::roundBox(r.x + 10, b[0], r.w - 20, b[1], 16),
             o.col("bandcol", rgb(40, 30, 60, 0.45f)));
  }
  // figy puts the feet at a fraction of the area's height from its top. Otherwise they stand 40
  // percent down into the ground strip, so that figures are on the ground and not on the horizon:
  // with a height of 200 and a ground of 0.25 that is 150 + 20 = 170.
  float figGround = o.has("figy") ? r.y + r.h * o.num("figy", 1) : ground + r.h * groundFrac * 0.4f;
  if (!drawFigures(c, o, r, figGround, error)) return false;
  // The presence of the option turns the frame on, and its value is the colour, so it needs a
  // valid one.
  if (o.has("frame")) c.stroke(all, o.num("framew", 4), o.col("frame", kWhite));
  return true;
}

// The body is moved in by half the line width on each side, which leaves room inside r for an
// outline centred on its edge. The shadow goes first and starts 3 units lower, so it shows along
// the lower rim.
void panelBody(Canvas& c, const Rect& r, const Options& o, float radius) {
  Color fill = o.col("fill", rgb(255, 251, 243));
  Color line = o.col("line", rgb(240, 160, 170));
  float lw = o.num("lw", 3);
  Sdf body = sdf::roundBox(r.x + lw / 2, r.y + lw / 2, r.w - lw, r.h - lw, radius);
  c.fill(sdf::roundBox(r.x + 1, r.y + 3, r.w - 2, r.h - 3, radius), rgb(0, 0, 0, 0.18f));
  // Without fill2 both ends of the gradient are the same, and the panel is flat.
  c.fillGradient(body, fill, o.col("fill2", fill), r.y, r.y + r.h);
  if (lw > 0) c.stroke(body, lw, line);
}

// Each extra part of the panel appears just when its option is given. rows, well, glyphat and
// badgey use coordinates of the whole picture from its lower left corner, the way the game places
// things, and do not move with the padding.
bool kindPanel(Canvas& c, Fonts& fonts, const PictureEntry& e, const Options& o, std::string&) {
  Rect r = innerRect(e, o);
  float radius = o.num("r", 14);
  panelBody(c, r, o, radius);
  Color line = o.col("line", rgb(240, 160, 170));
  if (o.has("header")) {
    float hh = o.num("header", 40);
    // The rounded inner shape gives the band its upper corners, and the plain box cuts it off
    // straight at the header's height.
    Sdf band = sdf::intersect(sdf::roundBox(r.x + 4, r.y + 4, r.w - 8, r.h - 8, radius - 3),
                              sdf::roundBox(r.x, r.y, r.w, hh, 0));
    c.fill(band, o.col("headcol", lighter(line, 0.55f)));
  }
  // Value rows: stripes under the caption/value lines, y from the bottom.
  Color rowCol = o.col("rowcol", withAlpha(lighter(line, 0.3f), 0.8f));
  // A soft line under each caption/value row.
  for (float y : o.nums("rows"))
    c.fill(sdf::roundBox(r.x + 8, fromBottom(e, y) + 0.5f, r.w - 16, 1.5f, 0.75f), rowCol);
  // Boxes given as x,y,w,h from the bottom-left: light wells for pictures.
  auto well = o.nums("well");
  // The well's y is its lower edge, so the height is added before the turn into canvas space: in a
  // picture 200 high, a well at y 20 and 40 high starts at canvas y 140. A list without exactly
  // four numbers is passed over silently.
  if (well.size() == 4)
    c.fill(sdf::roundBox(well[0], fromBottom(e, well[1] + well[3]), well[2], well[3], 8),
           o.col("wellcol", withAlpha(lighter(line, 0.7f), 0.7f)));
  // The glyph also needs its place: without three numbers in glyphat nothing is drawn.
  if (o.has("glyph")) {
    auto g = o.nums("glyphat");  // x, y from bottom, size
    if (g.size() == 3)
      glyph(c, o.str("glyph"), g[0], fromBottom(e, g[1]), g[2], o.col("glyphcol", line));
  }
  if (o.has("badge")) {
    float bw = o.num("badgew", 56), bh = o.num("badgeh", 22);
    // badger is the gap to the panel's right edge. With the default sizes a panel 200 wide puts
    // the badge at x 134. It is centred vertically unless badgey gives the height of its lower
    // edge.
    float bx = r.x + r.w - bw - o.num("badger", 10), by = r.y + (r.h - bh) / 2;
    if (o.has("badgey")) by = fromBottom(e, o.num("badgey", 0) + bh);
    c.fill(sdf::roundBox(bx, by, bw, bh, bh / 2), o.col("badgecol", line));
    c.text(fonts, o.str("badge"), 11, bx + bw / 2, by + bh / 2, Align::kCenter, kWhite,
           rgb(0, 0, 0, 0.4f), 1, bw - 6);
  }
  return true;
}

// Draws a sheet with a tab on its upper edge and a list window in its body. tabx, tabw and tabh
// place the tab, and the body begins at tabh, so the tab height moves both.
bool kindMenuPanel(Canvas& c, Fonts&, const PictureEntry& e, const Options& o, std::string&) {
  float tabx = o.num("tabx", 8), tabw = o.num("tabw", 70), tabh = o.num("tabh", 66);
  Color fill = o.col("fill", rgb(255, 251, 243));
  Color line = o.col("line", rgb(61, 190, 139));
  Color tabCol = o.col("tabcol", line);
  float bodyTop = tabh;
  // Tab first, then the body over its foot, so they read as one sheet.
  Sdf tab = sdf::roundBox(tabx, 0, tabw, tabh + 16, 14);
  // The tab and its shadow reach 16 units below the start of the body, which hides their rounded
  // lower corners.
  c.fill(sdf::roundBox(tabx + 1, 2, tabw - 2, tabh + 16, 14), rgb(0, 0, 0, 0.15f));
  c.fillGradient(tab, lighter(tabCol, 0.2f), tabCol, 0, tabh);
  c.stroke(tab, 3, darker(tabCol, 0.25f));
  // The body is 20 units too long on purpose: its lower corners and outline fall outside the
  // canvas, so the sheet runs off the lower edge of the picture.
  Sdf body = sdf::roundBox(1.5f, bodyTop, e.width - 3, e.height - bodyTop - 1.5f + 20, 16);
  c.fill(sdf::roundBox(0, bodyTop + 2, e.width, e.height - bodyTop + 20, 16), rgb(0, 0, 0, 0.15f));
  c.fillGradient(body, lighter(line, 0.45f), lighter(line, 0.3f), bodyTop, e.height);
  c.stroke(body, 3, darker(line, 0.2f));
  // Join the tab into the body.
  c.fill(sdf::roundBox(tabx + 1.5f, bodyTop - 2, tabw - 3, 8, 0), lighter(line, 0.45f));
  c.fill(sdf::roundBox(tabx + 3, 6, tabw - 6, tabh - 2, 11), lighter(tabCol, 0.12f));
  // The list window (the scroll view covers y 10 .. H-74 from the bottom).
  float listTop = fromBottom(e, e.height - 74 + 2), listBottom = fromBottom(e, 8);
  c.fill(sdf::roundBox(6, listTop, e.width - 12, listBottom - listTop, 10), fill);
  // Without the option the value is -1 and no hearts appear. From 0 up there are three, with the
  // first ones filled: 2 gives two red hearts and a pale one, 0 gives three pale ones.
  int hearts = static_cast<int>(o.num("hearts", -1));
  if (hearts >= 0) {
    for (int i = 0; i < 3; ++i) {
      float hx = tabx + tabw / 2 + (i - 1) * 17;
      heartShape(c, hx, 20, 13, i < hearts ? rgb(255, 90, 120) : rgb(255, 255, 255, 0.35f));
    }
  }
  return true;
}

// Draws a tab with rounded upper corners and a flat foot. It carries hearts or an icon, not both.
bool kindTab(Canvas& c, Fonts&, const PictureEntry& e, const Options& o, std::string&) {
  Color fill = o.col("fill", rgb(61, 190, 139));
  Rect r{1, 1, e.width - 2, e.height - 2};
  Sdf shape = sdf::roundBox(r.x, r.y, r.w, r.h + 14, 14);
  // The shape is made 14 units too long and then cut at the picture's edge, so its rounded lower
  // corners are lost.
  shape = sdf::intersect(shape, sdf::roundBox(0, 0, e.width, e.height, 0));
  c.fill(sdf::roundBox(r.x, r.y + 2, r.w, r.h + 14, 14), rgb(0, 0, 0, 0.2f));
  c.fillGradient(shape, lighter(fill, 0.25f), darker(fill, 0.08f), 0, e.height);
  c.stroke(shape, 2.5f, darker(fill, 0.3f));
  c.fill(sdf::roundBox(6, 4, e.width - 12, 8, 4), rgb(255, 255, 255, 0.35f));
  // Three cases: above 0 shows hearts, a missing option (-1) shows the icon, and exactly 0 shows
  // neither. This differs from the menu panel, where 0 still draws three pale hearts.
  int hearts = static_cast<int>(o.num("hearts", -1));
  // A little above the middle by default, which leaves room beneath for a caption.
  float iconY = o.num("icony", e.height * 0.36f);
  if (hearts > 0) {
    for (int i = 0; i < 3; ++i)
      heartShape(c, e.width / 2 + (i - 1) * 17, iconY, 13,
                 i < hearts ? rgb(255, 90, 120) : rgb(255, 255, 255, 0.4f));
  } else if (hearts < 0 && o.has("icon")) {
    glyph(c, o.str("icon"), e.width / 2, iconY, o.num("icons", 22), rgb(255, 255, 255));
  }
  return true;
}

bool kindButton(Canvas& c, Fonts&, const PictureEntry& e, const Options& o, std::string&) {
  Color fill = o.col("fill", rgb(53, 182, 164));
  Rect r = innerRect(e, o);
  // Half the height gives fully rounded ends; a smaller r makes a squarer button.
  float rad = o.num("r", r.h / 2);
  // The dark shape reaches the lower edge while the face stops 4 units short of it, and the strip
  // that stays visible looks like the button's thickness.
  c.fill(sdf::roundBox(r.x, r.y + 3, r.w, r.h - 3, rad), darker(fill, 0.35f));
  Sdf face = sdf::roundBox(r.x, r.y, r.w, r.h - 4, rad);
  c.fillGradient(face, lighter(fill, 0.2f), fill, r.y, r.y + r.h - 4);
  // The gloss keeps clear of the corners by 0.6 of their radius on each side. For a height of 44
  // it is 12.8 high with a radius of 6.4, a full pill.
  c.fill(sdf::roundBox(r.x + rad * 0.6f, r.y + 3, r.w - rad * 1.2f, (r.h - 4) * 0.32f,
                       (r.h - 4) * 0.16f),
         rgb(255, 255, 255, 0.3f));
  c.stroke(face, 1.5f, darker(fill, 0.25f));
  // The x is counted from the picture's left edge and not from the padded area. The slot is
  // painted before the icon, so an icon may lie over it.
  auto slot = o.nums("slot");  // x, w: a recessed place for small marks
  if (slot.size() == 2)
    c.fill(sdf::roundBox(slot[0], r.y + 7, slot[1], r.h - 18, (r.h - 18) / 2), darker(fill, 0.2f));
  // Centred on the face, which is 4 units shorter than the button, so the icon sits 2 units above
  // the middle of the whole.
  if (o.has("icon"))
    glyph(c, o.str("icon"), o.num("iconx", r.x + r.w / 2), r.y + (r.h - 4) / 2,
          o.num("icons", r.h * 0.6f), o.col("iconcol", kWhite));
  return true;
}

bool kindIcon(Canvas& c, Fonts&, const PictureEntry& e, const Options& o, std::string&) {
  Color fill = o.col("fill", rgb(255, 190, 70));
  // The margin of 1.5 leaves room for the lowered rim. In a picture of 60 by 60, rr is 28.5 and
  // the rim's circle, centred at 31.5, ends exactly at 60.
  float cx = e.width / 2, cy = e.height / 2, rr = std::min(e.width, e.height) / 2 - 1.5f;
  c.fill(sdf::circle(cx, cy + 1.5f, rr), darker(fill, 0.35f));
  Sdf face = sdf::circle(cx, cy - 0.5f, rr - 1);
  c.fillGradient(face, lighter(fill, 0.3f), fill, 0, e.height);
  c.stroke(face, 2, rgb(255, 255, 255));
  if (o.has("icon"))
    glyph(c, o.str("icon"), cx, cy - 0.5f, o.num("icons", rr * 1.2f), o.col("iconcol", kWhite));
  return true;
}

// Draws a list row with a square for an icon on the left and a darker band at the lower right. It
// writes the caption itself, and so does drawPicture's caption step pass rows by.
bool kindRow(Canvas& c, Fonts& fonts, const PictureEntry& e, const Options& o, std::string&) {
  Color fill = o.col("fill", rgb(120, 200, 170));
  Color line = darker(fill, 0.3f);
  Rect r{1, 1, e.width - 2, e.height - 3};
  c.fill(sdf::roundBox(r.x, r.y + 2, r.w, r.h, 12), rgb(0, 0, 0, 0.2f));
  Sdf body = sdf::roundBox(r.x, r.y, r.w, r.h, 12);
  c.fillGradient(body, lighter(fill, 0.15f), darker(fill, 0.1f), r.y, r.y + r.h);
  c.stroke(body, 2, line);
  // The square follows the row's height: a row 60 high gives one 46 wide and 44 high, starting at
  // (7, 7). Icon and caption are both centred in it, so an entry should normally have one or the
  // other.
  float is = e.height - 14;
  Sdf icon = sdf::roundBox(7, 7, is, is - 2, 10);
  c.fill(icon, o.col("iconfill", lighter(fill, 0.75f)));
  c.stroke(icon, 1.5f, line);
  if (o.has("icon")) glyph(c, o.str("icon"), 7 + is / 2, 6 + is / 2, is * 0.6f, line);
  if (!e.caption.empty())
    c.text(fonts, e.caption, o.num("capsize", 22), 7 + is / 2, 7 + (is - 2) / 2, Align::kCenter,
           o.col("capcol", line), kWhite, 1, is - 6);
  // A soft band behind the count and income texts on the right.
  c.fill(sdf::roundBox(e.width * 0.45f, e.height - 40, e.width * 0.55f - 6, 34, 8),
         rgb(0, 0, 0, 0.12f));
  return true;
}

// Puts one figure into the padded area. The figure stands on its lower edge, and the shadow is
// painted first to lie under the feet.
bool kindFigure(Canvas& c, Fonts&, const PictureEntry& e, const Options& o, std::string& error) {
  Rect r = innerRect(e, o);
  Pose p;
  p.pose = o.str("pose", "stand");
  p.face = o.str("face", "smile");
  // Mirrored by the value "1" here, while a figure listed in a scene's figs uses "f".
  p.flip = o.str("flip") == "1";
  if (o.has("shadow"))
    c.fill(sdf::ellipse(r.x + r.w / 2, r.y + r.h - 2, r.w * 0.32f, 3), rgb(0, 0, 0, 0.18f));
  if (!drawFigure(c, o.str("who", "heroine"), r, p)) {
    error = "unknown figure";
    return false;
  }
  return true;
}

bool kindArrow(Canvas& c, Fonts&, const PictureEntry& e, const Options& o, std::string&) {
  Color fill = o.col("fill", rgb(255, 120, 70));
  std::vector<std::pair<float, float>> pts;
  float w = e.width, h = e.height;
  // Any value of dir other than "down" gives the arrow that points right. Both shapes keep 2 units
  // free at the tip and the tail for the white outline.
  if (o.str("dir", "down") == "down") {
    pts = {{w * 0.32f, 2},         {w * 0.68f, 2},    {w * 0.68f, h * 0.45f},
           {w * 0.92f, h * 0.45f}, {w * 0.5f, h - 2}, {w * 0.08f, h * 0.45f},
           {w * 0.32f, h * 0.45f}};
  } else {
    // A slim shaft, so that the button captions it passes over stay readable.
    pts = {{2, h * 0.38f},    {w * 0.74f, h * 0.38f}, {w * 0.74f, h * 0.08f},
           {w - 2, h * 0.5f}, {w * 0.74f, h * 0.92f}, {w * 0.74f, h * 0.62f},
           {2, h * 0.62f}};
  }
  Sdf a = sdf::polygon(pts);
  c.fill(a, fill);
  c.stroke(a, 3, kWhite);
  return true;
}

bool kindBubble(Canvas& c, Fonts&, const PictureEntry& e, const Options& o, std::string&) {
  Color fill = o.col("fill", rgb(255, 255, 255));
  Color line = o.col("line", rgb(240, 140, 160));
  std::string tail = o.str("tail", "none");
  // The tail takes 12 units of height away from the bubble, on the side it points to.
  float tailH = tail == "none" ? 0 : 12;
  // With the tail at the bottom, a picture 100 high has a bubble from y 2 to 86 and the tip of the
  // tail at 99.
  Rect r{2, 2 + (tail == "top" ? tailH : 0), e.width - 4, e.height - 4 - tailH};
  Sdf body = sdf::roundBox(r.x, r.y, r.w, r.h, o.num("r", 16));
  float tx = e.width * o.num("tailx", 0.3f);
  // The tail starts 2 units inside the bubble and is united with it, so the outline runs round
  // both without a line between them. Its place is a fraction of the width, while its shape has a
  // fixed size.
  if (tail == "bottom")
    body = sdf::unite(
        body,
        sdf::polygon({{tx - 10, r.y + r.h - 2}, {tx + 10, r.y + r.h - 2}, {tx - 4, e.height - 1}}));
  if (tail == "top")
    body = sdf::unite(body, sdf::polygon({{tx - 10, r.y + 2}, {tx + 10, r.y + 2}, {tx + 4, 1}}));
  c.fill(sdf::roundBox(r.x, r.y + 3, r.w, r.h, o.num("r", 16)), rgb(0, 0, 0, 0.15f));
  c.fill(body, withAlpha(fill, o.num("alpha", 1)));
  c.stroke(body, o.num("lw", 3), line);
  auto nameTab = o.nums("nametab");  // x, y from bottom, w, h
  if (nameTab.size() == 4)
    c.fill(sdf::roundBox(nameTab[0], fromBottom(e, nameTab[1] + nameTab[3]), nameTab[2], nameTab[3],
                         nameTab[3] / 2),
           o.col("namecol", lighter(line, 0.55f)));
  auto head = o.nums("head");  // x, y from bottom, size
  // A round plate 3 units larger than the head on each side goes behind it. The head's box is
  // centred on the given point, because drawHeroineHead centres on its box.
  if (head.size() == 3) {
    float hx = head[0], hy = fromBottom(e, head[1]), hs = head[2];
    c.fill(sdf::circle(hx, hy, hs / 2 + 3), lighter(line, 0.6f));
    Pose p;
    p.face = o.str("face", "happy");
    drawHeroineHead(c, {hx - hs / 2, hy - hs / 2, hs, hs}, p);
  }
  return true;
}

// Adds the things a room has gained up to this level; they build up, so level 6 also shows the
// items of levels 1 to 5. The blocks are ordered by what must lie in front, not by level. Most x
// values are fixed and laid out for a room 320 units wide.
void furniture(Canvas& c, int level, float floorY, float w) {
  auto at = [&](int n) { return level >= n; };
  Color wood = rgb(190, 135, 90);
  if (at(1)) c.fill(sdf::ellipse(w / 2, floorY + 72, 112, 22), rgb(250, 170, 170, 0.85f));
  if (at(3)) {
    // The shelf reaches from y 78 to just below the floor line. Its third board ends at y 214, so
    // the floor line has to be at 210 or lower for the boards to stay inside the wood.
    c.fill(sdf::roundBox(250, 78, 60, floorY - 78 + 4, 3), wood);
    const Color cols[] = {rgb(240, 120, 120), rgb(120, 170, 240), rgb(255, 200, 90),
                          rgb(130, 200, 150)};
    for (int s = 0; s < 3; ++s) {
      float sy = 86 + s * 44;
      c.fill(sdf::roundBox(254, sy + 36, 52, 4, 0), darker(wood, 0.25f));
      // Every second book is 4 units shorter but starts 4 units lower, so all of them stand on the
      // board. Adding s shifts the colours from one board to the next.
      for (int b = 0; b < 5; ++b)
        c.fill(sdf::roundBox(257 + b * 9.5f, sy + 12 + (b % 2) * 4, 7, 24 - (b % 2) * 4, 1),
               cols[(b + s) % 4]);
    }
  }
  if (at(2)) {
    c.fill(sdf::roundBox(12, floorY - 26, 30, 28, 5), rgb(210, 120, 90));
    for (int k = 0; k < 5; ++k) {
      // The five leaves fan out around straight up, from -0.9 to 0.9 radians, and the middle one
      // is at k = 2.
      float a = -kPi / 2 + (k - 2) * 0.45f;
      c.fill(sdf::ellipse(27 + std::cos(a) * 20, floorY - 34 + std::sin(a) * 26, 7, 14),
             rgb(90, 175, 105));
    }
  }
  if (at(4)) {
    c.fill(sdf::roundBox(224, 120, 4, floorY - 120, 1), rgb(120, 110, 100));
    c.fill(sdf::polygon({{210, 122}, {242, 122}, {234, 98}, {218, 98}}), rgb(255, 220, 150));
    c.fill(sdf::ellipse(226, floorY, 12, 3), rgb(120, 110, 100));
  }
  if (at(5)) {
    // At level 14 the same picture frame turns from wood to gold; nothing else about it changes.
    c.fill(sdf::roundBox(145, 40, 56, 44, 3), at(14) ? rgb(230, 180, 60) : wood);
    c.fill(sdf::roundBox(150, 45, 46, 34, 1), rgb(170, 215, 250));
    heartShape(c, 173, 62, 18, rgb(255, 130, 160));
  }
  if (at(6)) {
    Color sofa = rgb(120, 170, 230);
    // The back comes first, then the seat, then the arms, so that each covers the edge of the one
    // behind.
    c.fill(sdf::roundBox(58, floorY - 62, 128, 44, 14), darker(sofa, 0.1f));
    c.fill(sdf::roundBox(52, floorY - 34, 140, 30, 10), sofa);
    c.fill(sdf::roundBox(46, floorY - 48, 20, 44, 8), darker(sofa, 0.15f));
    c.fill(sdf::roundBox(178, floorY - 48, 20, 44, 8), darker(sofa, 0.15f));
  }
  if (at(7)) {
    c.fill(sdf::circle(222, 48, 15), rgb(255, 255, 255));
    c.stroke(sdf::circle(222, 48, 15), 3, wood);
    c.fill(sdf::capsule(222, 48, 222, 38, 1.2f), rgb(60, 60, 60));
    c.fill(sdf::capsule(222, 48, 229, 48, 1.2f), rgb(60, 60, 60));
  }
  // The plain lamp hangs in the same place as the chandelier of level 11 and makes way for it.
  // This is the one item that a higher level removes.
  if (at(8) && !at(11)) {
    c.fill(sdf::capsule(110, 0, 110, 20, 1), rgb(120, 110, 100));
    c.fill(sdf::polygon({{98, 30}, {122, 30}, {116, 18}, {104, 18}}), rgb(255, 210, 120));
  }
  if (at(11)) {
    c.fill(sdf::capsule(110, 0, 110, 14, 1), rgb(200, 160, 60));
    c.fill(sdf::ellipse(110, 22, 26, 8), rgb(240, 200, 80));
    for (int k = 0; k < 5; ++k) c.fill(sdf::ellipse(90 + k * 10, 32, 2.2f, 4), rgb(255, 250, 220));
  }
  if (at(10)) {
    c.fill(sdf::ellipse(276, floorY + 78, 40, 12), rgb(200, 90, 110));
    c.fill(sdf::ellipse(276, floorY + 74, 32, 8), rgb(255, 220, 200));
    // The box ends at floorY + 76, inside the cushion, so the dog stands on it. The flip makes it
    // look left, into the room.
    drawDog(c, {244, floorY + 36, 64, 40}, Pose{"stand", "happy", true});
  }
  if (at(12)) {
    const Color cols[] = {rgb(255, 130, 150), rgb(255, 210, 90), rgb(130, 200, 240)};
    // Twelve flags of 20 units at steps of 26 run from x 8 to 314, which fills a width of 320.
    for (int k = 0; k < 12; ++k) {
      float x = 8 + k * 26;
      c.fill(sdf::polygon({{x, 6}, {x + 20, 6}, {x + 10, 22}}), cols[k % 3]);
    }
  }
  if (at(13)) {
    for (int k = 0; k < 9; ++k)
      c.fill(sdf::circle(20 + k * 34, 12 + (k % 2) * 6, 3), rgb(255, 240, 160));
  }
  if (at(14)) {
    heartShape(c, 36, 60, 22, rgb(255, 120, 150, 0.9f));
    heartShape(c, 60, 40, 16, rgb(255, 170, 190, 0.9f));
  }
}

// Draws the wall, the floor and the window, then what the level adds. The option floor is the
// floor's height from the bottom: a picture 568 high with the default of 110 has its floor line at
// y 458.
bool kindRoom(Canvas& c, Fonts&, const PictureEntry& e, const Options& o, std::string&) {
  float floorY = e.height - o.num("floor", 110);
  int level = static_cast<int>(o.num("level", 0));
  Color wall = o.col("fill", rgb(255, 240, 225));
  c.fillGradient(sdf::roundBox(0, 0, e.width, floorY, 0), lighter(wall, 0.3f), wall, 0, floorY);
  for (float x = 16; x < e.width; x += 32)
    c.fill(sdf::roundBox(x, 0, 10, floorY, 0), rgb(255, 255, 255, 0.18f));
  Color floor = o.col("fill2", rgb(220, 170, 120));
  c.fillGradient(sdf::roundBox(0, floorY, e.width, e.height - floorY, 0), floor,
                 darker(floor, 0.12f), floorY, e.height);
  pattern(c, "planks", {0, floorY, e.width, e.height - floorY}, rgb(0, 0, 0, 0.08f));
  // The skirting covers the seam between wall and floor, so it follows both.
  c.fill(sdf::roundBox(0, floorY - 6, e.width, 8, 0), darker(wall, 0.2f));
  // The window, always there; curtains come later.
  c.fill(sdf::roundBox(34, 40, 96, 92, 6), rgb(255, 255, 255));
  c.fillGradient(sdf::roundBox(40, 46, 84, 80, 4), rgb(140, 200, 250), rgb(210, 240, 255), 46, 126);
  c.fill(sdf::roundBox(80, 46, 4, 80, 0), rgb(255, 255, 255));
  c.fill(sdf::roundBox(40, 84, 84, 4, 0), rgb(255, 255, 255));
  // The curtains belong to level 9 and are drawn here, next to the window they frame, which is why
  // furniture has no item for that level.
  if (level >= 9) {
    c.fill(sdf::roundBox(24, 34, 22, 104, 8), rgb(240, 130, 150));
    c.fill(sdf::roundBox(118, 34, 22, 104, 8), rgb(240, 130, 150));
    c.fill(sdf::roundBox(20, 30, 124, 8, 4), rgb(200, 100, 120));
  }
  // Dust lies just in the untouched room and is gone from level 1 on. The result of deco can be
  // ignored because the name is fixed and known.
  if (level == 0) {
    SceneBox sb{{0, 0, e.width, e.height}, floorY};
    deco(c, "dust", sb);
  }
  furniture(c, level, floorY, e.width);
  return true;
}

// A floor seen by itself, with a gradient and a pattern of planks by default. The dark strip along
// the top reads as the shade of the wall.
bool kindFloor(Canvas& c, Fonts&, const PictureEntry& e, const Options& o, std::string&) {
  Color fill = o.col("fill", rgb(205, 150, 100));
  c.fillGradient(sdf::roundBox(0, 0, e.width, e.height, 0), fill, darker(fill, 0.18f), 0, e.height);
  pattern(c, o.str("pattern", "planks"), {0, 0, e.width, e.height},
          o.col("patcol", rgb(0, 0, 0, 0.1f)));
  c.fill(sdf::roundBox(0, 0, e.width, 5, 0), rgb(0, 0, 0, 0.12f));
  return true;
}

bool kindOverlay(Canvas& c, Fonts&, const PictureEntry& e, const Options& o, std::string&) {
  Color fill = o.col("fill", rgb(230, 40, 60, 0.35f));
  float edge = o.num("edge", 70);
  // Strong at the edges, clear in the middle, so the scene stays readable.
  Sdf inner = sdf::roundBox(edge, edge, e.width - 2 * edge, e.height - 2 * edge, edge);
  c.fill(sdf::roundBox(0, 0, e.width, e.height, 0), [&](float x, float y) {
    // The distance is negative inside the inner box, and max turns that into 0, so the middle
    // stays fully clear. Outside, the alpha grows with the distance: with edge 70, a point 35
    // units out gets half of it, and from 70 on it stays at the fill's own alpha. edge must be
    // above zero and less than half of either side.
    float d = std::max(0.f, inner(x, y));
    return withAlpha(fill, fill.a * std::min(1.f, d / edge));
  });
  // The places are fixed in canvas units and suit a full screen of 320 by 568; a smaller picture
  // would lose some of them.
  for (auto& p : std::vector<std::pair<float, float>>{{40, 60}, {280, 90}, {50, 500}, {270, 470}})
    glyph(c, "bolt", p.first, p.second, 40, rgb(255, 90, 90, 0.8f));
  return true;
}

bool kindHeart(Canvas& c, Fonts&, const PictureEntry& e, const Options& o, std::string&) {
  float s = std::min(e.width, e.height);
  // The outline is a larger heart in the line colour under a smaller one, 3 units apart in size.
  // Unlike a stroke, this scales the form, so the rim is not equally wide everywhere.
  heartShape(c, e.width / 2, e.height / 2 + 1, s + 1.5f, o.col("line", kWhite));
  heartShape(c, e.width / 2, e.height / 2 + 1, s - 1.5f, o.col("fill", rgb(255, 90, 120)));
  return true;
}

bool kindPlate(Canvas& c, Fonts&, const PictureEntry& e, const Options& o, std::string&) {
  Color fill = o.col("fill", rgb(90, 160, 225));
  // A band with a straight left end at the picture's edge and a point on the right, 12 units short
  // of the edge at half the height.
  Sdf band = sdf::polygon({{0, 2},
                           {e.width - 30, 2},
                           {e.width - 12, e.height / 2},
                           {e.width - 30, e.height - 2},
                           {0, e.height - 2}});
  c.fill(sdf::roundBox(0, 4, e.width - 10, e.height - 4, 0), rgb(0, 0, 0, 0.12f));
  c.fillGradient(band, lighter(fill, 0.25f), fill, 0, e.height);
  c.fill(sdf::roundBox(0, 4, e.width - 40, 3, 1), rgb(255, 255, 255, 0.35f));
  return true;
}

}  // namespace

// Reads one entry a line and keeps the manifest's order. A bad line adds a message and is left
// out, while the lines after it are still read, so one run lists the faults of the whole file. The
// caller decides whether the entries may be used when there are errors.
std::vector<PictureEntry> parsePictureManifest(const std::string& text,
                                               std::vector<std::string>& errors) {
  std::vector<PictureEntry> out;
  forEachManifestLine(text, [&](const std::string& line, std::size_t, int number) {
    PictureEntry e;
    e.line = number;
    std::string rest = line;
    // The caption runs from the first quote to the last one, so it may hold quotes itself. It is
    // cut off before the fields are split, as it may hold blanks too. Text after the closing quote
    // is dropped, so options must stand before the caption.
    std::size_t quote = rest.find('"');
    if (quote != std::string::npos) {
      std::size_t close = rest.rfind('"');
      if (close == quote) {
        // The return here and further down ends the handling of this line, not the parsing.
        errors.push_back("line " + std::to_string(number) + ": unclosed caption");
        return;
      }
      e.caption = rest.substr(quote + 1, close - quote - 1);
      rest = rest.substr(0, quote);
    }
    std::istringstream fields(rest);
    std::string w, h;
    if (!(fields >> e.path >> w >> h >> e.kind)) {
      errors.push_back("line " + std::to_string(number) + ": needs path, size and kind");
      return;
    }
    char* end = nullptr;
    e.width = std::strtof(w.c_str(), &end);
    // Checking the end pointer rejects both "12px", where characters are left over, and "abc",
    // where nothing was read and the pointer stays at the start. The result is kept for the common
    // message below.
    bool bad = *end != '\0';
    e.height = std::strtof(h.c_str(), &end);
    bad = bad || *end != '\0' || e.width <= 0 || e.height <= 0;
    std::string opt;
    while (fields >> opt) {
      // Splits at the first "=", so a value may contain more of them. Values cannot hold blanks,
      // as the fields are separated by those. If a key is repeated, the last value stands.
      std::size_t eq = opt.find('=');
      if (eq == std::string::npos || eq == 0) {
        bad = true;
        break;
      }
      e.options[opt.substr(0, eq)] = opt.substr(eq + 1);
    }
    if (bad) {
      errors.push_back("line " + std::to_string(number) + ": bad size or option");
      return;
    }
    // A range in the path, such as "tab{0..3}.png", stands for several pictures. Without a brace
    // the entry is taken as it is, and a "$n" in it stays as written.
    std::size_t lb = e.path.find('{');
    if (lb == std::string::npos) {
      out.push_back(e);
      return;
    }
    std::size_t rb = e.path.find('}', lb);
    int a = 0, b = -1;
    // Needs both numbers and a last one that is not below the first. Both ends belong to the
    // range, so {2..2} is a single picture.
    if (rb == std::string::npos ||
        std::sscanf(e.path.substr(lb, rb - lb + 1).c_str(), "{%d..%d}", &a, &b) != 2 || b < a) {
      errors.push_back("line " + std::to_string(number) + ": bad range");
      return;
    }
    auto subst = [](std::string s, const std::string& n) {
      // The search goes on behind the inserted number, so the loop moves forward with each
      // replacement and ends.
      for (std::size_t p = s.find("$n"); p != std::string::npos; p = s.find("$n", p + n.size()))
        s.replace(p, 2, n);
      return s;
    };
    // Each number gets its own copy of the entry. With the path "tab{0..3}.png" and the option
    // hearts=$n this makes tab0.png with hearts=0 up to tab3.png with hearts=3. Values and the
    // caption are substituted, option names are not, and the line number stays that of the shared
    // line for messages.
    for (int n = a; n <= b; ++n) {
      PictureEntry x = e;
      std::string ns = std::to_string(n);
      x.path = e.path.substr(0, lb) + ns + e.path.substr(rb + 1);
      x.caption = subst(e.caption, ns);
      for (auto& kv : x.options) kv.second = subst(kv.second, ns);
      out.push_back(x);
    }
  });
  return out;
}

// Paints one entry and returns false with a message if anything was wrong. error must be empty on
// entry: the checks below take any text in it as a failure, and Options::bad does not overwrite
// what is already there.
bool drawPicture(const PictureEntry& e, Fonts& fonts, Canvas& canvas, std::string& error) {
  using Kind = bool (*)(Canvas&, Fonts&, const PictureEntry&, const Options&, std::string&);
  // Built once, on the first call. Several workers call this function at the same time; the
  // language makes sure that one of them builds the table, and afterwards it is just read. A new
  // kind needs its function and a line here.
  static const std::map<std::string, Kind> kinds = {
      {"scene", kindScene},     {"panel", kindPanel},   {"menupanel", kindMenuPanel},
      {"tab", kindTab},         {"button", kindButton}, {"icon", kindIcon},
      {"row", kindRow},         {"figure", kindFigure}, {"arrow", kindArrow},
      {"bubble", kindBubble},   {"room", kindRoom},     {"floor", kindFloor},
      {"overlay", kindOverlay}, {"heart", kindHeart},   {"plate", kindPlate}};
  auto it = kinds.find(e.kind);
  if (it == kinds.end()) {
    error = "unknown kind " + e.kind;
    return false;
  }
  Options o(e, error);
  // A kind may return true although one of its options was bad, since Options just leaves a note,
  // so the error text has to be checked as well.
  if (!it->second(canvas, fonts, e, o, error) || !error.empty()) return false;
  // Captions, except for rows, which draw theirs in the icon square.
  std::string capPos = o.str("cap", "center");
  if (!e.caption.empty() && e.kind != "row" && capPos != "none") {
    // The y worked out here is the middle of the text. At the default size of 13, cap=top puts it
    // at 17 and cap=bottom at 15 units above the lower edge. capx and capy come after these and
    // win; capy is measured from the bottom.
    float size = o.num("capsize", 13);
    float x = e.width / 2, y = e.height / 2;
    if (capPos == "top") y = size + 4;
    if (capPos == "bottom") y = e.height - size - 2;
    if (o.has("capx")) x = o.num("capx", x);
    if (o.has("capy")) y = fromBottom(e, o.num("capy", 0));
    Align align = Align::kCenter;
    std::string al = o.str("capalign", "center");
    if (al == "left") align = Align::kLeft;
    if (al == "right") align = Align::kRight;
    if (o.has("capband")) {
      // The option both turns the band on and gives its width. The height follows the text, 25.5
      // for a size of 13, and half of it as the radius gives round ends. The band is painted
      // before the text and is centred on x.
      float bw = o.num("capband", e.width - 20), bh = size * 1.5f + 6;
      canvas.fill(sdf::roundBox(x - bw / 2, y - bh / 2, bw, bh, bh / 2),
                  o.col("capbandcol", rgb(255, 255, 255, 0.85f)));
    }
    canvas.text(fonts, e.caption, size, x, y, align, o.col("capcol", kWhite),
                o.col("capline", rgb(40, 40, 60, 0.85f)), o.num("capw", 1.5f),
                o.num("capmax", e.width - 12));
    // Caption options are first read in this block, after the earlier check, so a bad one among
    // them has to be caught here.
    if (!error.empty()) return false;
  }
  return true;
}

}  // namespace assetgen
