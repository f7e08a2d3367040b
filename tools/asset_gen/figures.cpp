/*
 * Draws the cast as stacks of filled shapes, where a later fill covers an earlier one, so the
 * order of the calls is the layering. Shapes are written in figure space and pass through a Frame,
 * which scales, mirrors and turns them over into canvas units. drawFigure picks a figure by name;
 * that figure's function builds a Frame from the box and, for the human bodies, takes feet, hands
 * and elbows from limbsFor before the head goes on top. Pose and face are plain strings, and an
 * unknown one falls back to a default look without an error.
 */
#include "figures.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Takes 8-bit channels but a fractional alpha, so rgb(255, 0, 0, 0.5f) is a half-transparent red.
Color rgb(int r, int g, int b, float a = 1) { return {r / 255.f, g / 255.f, b / 255.f, a}; }

const Color kSkin = rgb(255, 224, 200);
const Color kInk = rgb(59, 42, 42);
const Color kBlush = rgb(255, 140, 150, 0.55f);
const Color kMouth = rgb(190, 70, 80);

// Figure space: y up from the feet, x right from the centre; the figure is
// 100 units tall. Frame maps it onto the canvas.
struct Frame {
  // cx is the canvas x of the centre line, bottom the canvas y of the feet, and k the canvas units
  // per figure unit. The order matters, because frames are built with positional braces.
  float cx, bottom, k;
  bool flip;
  // The flip mirrors x around cx and nothing else. With cx 50 and k 0.5, a point at 10 lands on
  // 55, or on 45 when flipped.
  float X(float fx) const { return cx + (flip ? -fx : fx) * k; }
  float Y(float fy) const { return bottom - fy * k; }
  float R(float r) const { return r * k; }
  Sdf circle(float x, float y, float r) const { return sdf::circle(X(x), Y(y), R(r)); }
  Sdf ellipse(float x, float y, float rx, float ry) const {
    return sdf::ellipse(X(x), Y(y), R(rx), R(ry));
  }
  Sdf capsule(float ax, float ay, float bx, float by, float r) const {
    return sdf::capsule(X(ax), Y(ay), X(bx), Y(by), R(r));
  }
  // The corners may come in either order. Y turns the figure over and a flip swaps left and right,
  // so the canvas corner is found with min and the size with fabs. With cx 50, bottom 100 and k 1,
  // the corners (-18, 80) and (18, 44) give left 32, top 20 and a size of 36 by 36.
  Sdf box(float x0, float y0, float x1, float y1, float r) const {
    float l = std::min(X(x0), X(x1)), t = std::min(Y(y0), Y(y1));
    return sdf::roundBox(l, t, std::fabs(X(x1) - X(x0)), std::fabs(Y(y1) - Y(y0)), R(r));
  }
  // A flip reverses the winding of the points, and the figures list triangles in both directions
  // already, so this relies on sdf::polygon treating either order alike.
  Sdf poly(std::initializer_list<std::pair<float, float>> pts) const {
    std::vector<std::pair<float, float>> v;
    for (auto& p : pts) v.emplace_back(X(p.first), Y(p.second));
    return sdf::polygon(v);
  }
};

// The tighter of height and width sets the scale. A box of 62 by 50 for a figure 62 wide gives
// min(0.5, 1) = 0.5, so the figure becomes 50 units tall, centred, with its feet on the box's
// lower edge. figureWidth must be above zero.
Frame frameFor(const Rect& box, float figureWidth, bool flip) {
  float k = std::min(box.h / 100.f, box.w / figureWidth);
  return {box.x + box.w / 2, box.y + box.h, k, flip};
}

// A small chevron line through three points.
void chevron(Canvas& c, const Frame& f, float x0, float y0, float x1, float y1, float x2, float y2,
             float r, const Color& col) {
  // Both strokes end on the middle point, so their round ends form the joint. A translucent colour
  // would be laid twice there; the calls in drawFace pass opaque ones.
  c.fill(f.capsule(x0, y0, x1, y1, r), col);
  c.fill(f.capsule(x1, y1, x2, y2, r), col);
}

// headY is the centre of the head. The offsets from it are fixed figure units, so they suit heads
// with a radius near 15. An unknown face gets open eyes and the smile at the end.
void drawFace(Canvas& c, const Frame& f, float headY, const std::string& face) {
  float ey = headY - 1;
  bool closed = face == "happy" || face == "shy";
  // s is the side, -1 or 1, and an offset multiplied by it is mirrored. The white glints leave s
  // out on purpose of position: they sit on the same side in both eyes, as one light would make
  // them.
  for (float s : {-1.f, 1.f}) {
    float ex = 5.5f * s;
    if (closed) {
      chevron(c, f, ex - 2.2f, ey - 0.8f, ex, ey + 1.2f, ex + 2.2f, ey - 0.8f, 0.75f, kInk);
    } else if (face == "surprised") {
      c.fill(f.circle(ex, ey, 2.3f), kInk);
      c.fill(f.circle(ex + 0.7f, ey + 0.8f, 0.7f), rgb(255, 255, 255));
    } else {
      c.fill(f.ellipse(ex, ey, 1.8f, 2.2f), kInk);
      c.fill(f.circle(ex + 0.6f, ey + 0.8f, 0.6f), rgb(255, 255, 255));
    }
    // The inner end of the brow is the lower one, which gives the frown. For the eye at 5.5 it
    // runs from x 3 at ey + 3 out to x 8 at ey + 4.8.
    if (face == "angry") {
      c.fill(f.capsule(ex - 2.5f * s, ey + 3.f, ex + 2.5f * s, ey + 4.8f, 0.7f), kInk);
    }
    // Here the inner end is the higher one, the reverse of the angry brow, and a tear hangs below
    // the eye.
    if (face == "sad") {
      c.fill(f.capsule(ex - 2.5f * s, ey + 4.5f, ex + 2.5f * s, ey + 3.2f, 0.6f), kInk);
      c.fill(f.ellipse(ex + 0.5f * s, ey - 4.f, 1.1f, 2.f), rgb(110, 180, 240, 0.9f));
    }
    // Scales both the width and the alpha of the cheek: 1 gives a half-width of 3.8 and alpha
    // 0.75, while 0.7 gives 2.84 and 0.66.
    float blush = face == "shy" || face == "angry" ? 1.f : 0.7f;
    c.fill(f.ellipse(9.f * s, headY - 5.5f, 3.2f * blush + 0.6f, 1.6f),
           withAlpha(face == "angry" ? rgb(240, 80, 80) : kBlush, 0.45f + 0.3f * blush));
  }
  float my = headY - 7.5f;
  if (face == "surprised" || face == "talk") {
    c.fill(f.ellipse(0, my, 2.f, face == "talk" ? 1.8f : 2.6f), kMouth);
  } else if (face == "happy") {
    // The box keeps just the part of the ellipse below my + 0.5, which makes an open mouth with a
    // flat upper edge.
    c.fill(sdf::intersect(f.ellipse(0, my + 0.5f, 3.4f, 3.f), f.box(-4, my + 0.5f, 4, my - 4, 0)),
           kMouth);
  } else if (face == "angry" || face == "sad") {
    chevron(c, f, -2.5f, my - 0.8f, 0, my + 0.6f, 2.5f, my - 0.8f, 0.7f, kMouth);
  } else {
    chevron(c, f, -2.5f, my + 0.6f, 0, my - 0.8f, 2.5f, my + 0.6f, 0.7f, kMouth);
  }
}

// Positions in figure units, with feet and hips given by x alone, since each figure sets its own
// leg heights.
struct Limbs {
  float l0x, l1x, r0x, r1x;                  // legs: foot x, hip x
  float lhx, lhy, rhx, rhy;                  // hands
  float lex = 0, ley = 0, rex = 0, rey = 0;  // elbows (0 = straight arm)
};

// shoulder is the half-width at the shoulders, and hands and elbows are mostly placed relative to
// it, so one pose table serves bodies of different breadth. An unknown pose keeps the standing
// values.
Limbs limbsFor(const std::string& pose, float shoulder) {
  // The eight values fill the legs and hands in declaration order and leave the elbows at zero.
  // For a shoulder of 8 the hands hang at x -14 and 14, y 36.
  Limbs l{-5, -5, 5, 5, -shoulder - 6, 36, shoulder + 6, 36};
  // The two walking poses are the halves of a step: feet 23 units apart here, 6 apart in walk_b,
  // with the raised hand changing sides.
  if (pose == "walk_a") {
    l.l0x = -12, l.l1x = -4, l.r0x = 11, l.r1x = 4;
    l.lhx = -shoulder - 9, l.lhy = 40, l.rhx = shoulder + 3, l.rhy = 35;
  } else if (pose == "walk_b") {
    l.l0x = -2, l.l1x = -4, l.r0x = 4, l.r1x = 4;
    l.lhx = -shoulder - 3, l.lhy = 35, l.rhx = shoulder + 8, l.rhy = 40;
  } else if (pose == "talk" || pose == "wave") {
    l.rhx = shoulder + 9, l.rhy = 72, l.rex = shoulder + 9, l.rey = 54;
  } else if (pose == "success") {
    l.lhx = -shoulder - 12, l.lhy = 80, l.rhx = shoulder + 12, l.rhy = 80;
  } else if (pose == "angry") {
    // Elbows go out and the hands come back towards the body, so the fists rest on the hips.
    l.lex = -shoulder - 9, l.ley = 47, l.lhx = -shoulder - 2, l.lhy = 40;
    l.rex = shoulder + 9, l.rey = 47, l.rhx = shoulder + 2, l.rhy = 40;
  } else if (pose == "shy") {
    l.lhx = -3, l.lhy = 40, l.rhx = 3, l.rhy = 40;
  }
  return l;
}

// Takes shoulder, elbow and hand in that order. An elbow at exactly (0, 0) means a straight arm.
// The hand goes last so that it lies over the end of the sleeve.
void drawArm(Canvas& c, const Frame& f, float sx, float sy, float ex, float ey, float hx, float hy,
             float r, const Color& sleeve) {
  if (ex != 0 || ey != 0) {
    c.fill(f.capsule(sx, sy, ex, ey, r), sleeve);
    c.fill(f.capsule(ex, ey, hx, hy, r * 0.85f), sleeve);
  } else {
    c.fill(f.capsule(sx, sy, hx, hy, r), sleeve);
  }
  c.fill(f.circle(hx, hy, r * 0.95f), kSkin);
}

}  // namespace

// The pose moves the limbs and the face changes the features, independently of each other. The
// width of 62 also leaves room for the marks beside the head: the success hearts reach x 29.8 of
// the 31 available on either side.
void drawHeroine(Canvas& c, const Rect& box, const Pose& p) {
  Frame f = frameFor(box, 62, p.flip);
  const Color hair = rgb(122, 74, 58), dress = rgb(244, 124, 155), shoe = rgb(138, 59, 82);
  const Color ribbon = rgb(255, 211, 110);
  Limbs l = limbsFor(p.pose, 8);
  // Long hair behind everything.
  c.fill(f.box(-18, 80, 18, 44, 9), hair);
  // Legs and shoes.
  c.fill(f.capsule(l.l0x, 5, l.l1x, 28, 3.2f), kSkin);
  c.fill(f.capsule(l.r0x, 5, l.r1x, 28, 3.2f), kSkin);
  c.fill(f.ellipse(l.l0x - 1, 3.5f, 4.6f, 2.9f), shoe);
  c.fill(f.ellipse(l.r0x + 1, 3.5f, 4.6f, 2.9f), shoe);
  // Dress with a white collar and a sash.
  c.fill(f.poly({{-20, 22}, {20, 22}, {9, 58}, {-9, 58}}), dress);
  c.fill(f.box(-11.5f, 44, 11.5f, 40, 1.5f), lighter(dress, 0.55f));
  c.fill(f.ellipse(0, 57, 7, 3), rgb(255, 255, 255));
  drawArm(c, f, -8, 55, l.lex, l.ley, l.lhx, l.lhy, 3, dress);
  drawArm(c, f, 8, 55, l.rex, l.rey, l.rhx, l.rhy, 3, dress);
  // Head, fringe, side locks and a ribbon.
  c.fill(f.circle(0, 76, 15), kSkin);
  // The ellipse is cut at y 80, so the hair ends in a straight fringe above the eyes, which sit at
  // y 75.
  c.fill(sdf::intersect(f.ellipse(0, 82, 17, 12), f.box(-18, 95, 18, 80, 0)), hair);
  c.fill(f.capsule(-13.5f, 80, -15, 60, 4), hair);
  c.fill(f.capsule(13.5f, 80, 15, 60, 4), hair);
  c.fill(f.poly({{9, 92}, {19, 97}, {18, 87}}), ribbon);
  c.fill(f.poly({{9, 92}, {2, 99}, {4, 88}}), ribbon);
  c.fill(f.circle(9, 92, 2.4f), darker(ribbon, 0.2f));
  drawFace(c, f, 76, p.face);
  // Either the pose or the face is enough to bring up the red cross beside the head.
  if (p.pose == "angry" || p.face == "angry") {
    Color red = rgb(230, 50, 60);
    c.fill(f.capsule(17, 96, 23, 90, 1.3f), red);
    c.fill(f.capsule(17, 90, 23, 96, 1.3f), red);
  }
  if (p.pose == "success") {
    Color pink = rgb(255, 110, 140);
    // The hearts float just outside and above the raised hands, which the success pose puts at x
    // 20 and y 80 for this body.
    for (float s : {-1.f, 1.f}) {
      float hx = 26 * s, hy = 94;
      c.fill(f.circle(hx - 1.6f, hy, 2.2f), pink);
      c.fill(f.circle(hx + 1.6f, hy, 2.2f), pink);
      c.fill(f.poly({{hx - 3.7f, hy - 0.8f}, {hx + 3.7f, hy - 0.8f}, {hx, hy - 5.5f}}), pink);
    }
  }
}

// Uses the face and the flip but not the pose.
void drawHeroineHead(Canvas& c, const Rect& box, const Pose& p) {
  // Scale so that the head (radius 15 around y 76) fills the box.
  float k = std::min(box.w, box.h) / 44.f;
  // The bottom is moved down by 76 * k so that Y(76), the centre of the head, falls on the centre
  // of the box.
  Frame f{box.x + box.w / 2, box.y + box.h / 2 + 76 * k, k, p.flip};
  const Color hair = rgb(122, 74, 58), ribbon = rgb(255, 211, 110);
  // Hair and side locks stop at y 60 instead of running down the back, because a square box shows
  // just 22 units below the head's centre, down to y 54.
  c.fill(f.box(-18, 80, 18, 60, 9), hair);
  c.fill(f.circle(0, 76, 15), kSkin);
  c.fill(sdf::intersect(f.ellipse(0, 82, 17, 12), f.box(-18, 95, 18, 80, 0)), hair);
  c.fill(f.capsule(-13.5f, 80, -15, 64, 4), hair);
  c.fill(f.capsule(13.5f, 80, 15, 64, 4), hair);
  c.fill(f.poly({{9, 92}, {19, 97}, {18, 87}}), ribbon);
  c.fill(f.poly({{9, 92}, {2, 99}, {4, 88}}), ribbon);
  drawFace(c, f, 76, p.face);
}

void drawHero(Canvas& c, const Rect& box, const Pose& p) {
  Frame f = frameFor(box, 60, p.flip);
  const Color hair = rgb(59, 47, 47), shirt = rgb(91, 141, 239), pants = rgb(46, 58, 89);
  const Color shoe = rgb(74, 52, 40);
  Limbs l = limbsFor(p.pose, 11);
  c.fill(f.capsule(l.l0x, 6, l.l1x, 34, 4.3f), pants);
  c.fill(f.capsule(l.r0x, 6, l.r1x, 34, 4.3f), pants);
  c.fill(f.ellipse(l.l0x - 1, 3.5f, 5.2f, 3.2f), shoe);
  c.fill(f.ellipse(l.r0x + 1, 3.5f, 5.2f, 3.2f), shoe);
  c.fill(f.box(-13, 62, 13, 31, 6), shirt);
  c.fill(f.poly({{-5, 62}, {5, 62}, {0, 55}}), rgb(255, 255, 255));
  drawArm(c, f, -11, 58, l.lex, l.ley, l.lhx, l.lhy, 3.7f, shirt);
  drawArm(c, f, 11, 58, l.rex, l.rey, l.rhx, l.rhy, 3.7f, shirt);
  c.fill(f.circle(0, 77, 14.5f), kSkin);
  c.fill(sdf::intersect(f.ellipse(0, 84, 16, 10.5f), f.box(-17, 96, 17, 81, 0)), hair);
  c.fill(f.poly({{-15, 84}, {-9, 86}, {-14, 76}}), hair);
  c.fill(f.poly({{15, 84}, {9, 86}, {14, 77}}), hair);
  c.fill(f.poly({{-6, 93}, {2, 93}, {-1, 99}}), hair);
  drawFace(c, f, 77, p.face);
}

// This face is drawn here and not by drawFace, so the one face value that changes it is "angry",
// which adds the cross. The moustache stands in the place of a mouth.
void drawFather(Canvas& c, const Rect& box, const Pose& p) {
  Frame f = frameFor(box, 66, p.flip);
  const Color suit = rgb(107, 111, 120), tie = rgb(200, 60, 70), hair = rgb(150, 150, 150);
  Limbs l = limbsFor(p.pose, 13);
  c.fill(f.capsule(l.l0x - 1, 6, l.l1x - 1, 34, 5), suit);
  c.fill(f.capsule(l.r0x + 1, 6, l.r1x + 1, 34, 5), suit);
  c.fill(f.ellipse(l.l0x - 2, 3.5f, 5.5f, 3.2f), rgb(40, 40, 40));
  c.fill(f.ellipse(l.r0x + 2, 3.5f, 5.5f, 3.2f), rgb(40, 40, 40));
  c.fill(f.box(-16, 64, 16, 30, 7), suit);
  c.fill(f.poly({{-6, 64}, {6, 64}, {0, 52}}), rgb(255, 255, 255));
  c.fill(f.poly({{-2, 62}, {2, 62}, {3, 46}, {0, 43}, {-3, 46}}), tie);
  drawArm(c, f, -13, 60, l.lex, l.ley, l.lhx, l.lhy, 4.3f, suit);
  drawArm(c, f, 13, 60, l.rex, l.rey, l.rhx, l.rhy, 4.3f, suit);
  c.fill(f.circle(0, 79, 15.5f), kSkin);
  c.fill(f.ellipse(-14, 80, 4, 7), hair);
  c.fill(f.ellipse(14, 80, 4, 7), hair);
  for (float s : {-1.f, 1.f}) {
    // stroke takes its width in canvas units, so it has to go through R, or the glasses would keep
    // one thickness at any figure size.
    c.stroke(f.circle(6 * s, 79, 4), f.R(1.1f), rgb(40, 40, 40));
    c.fill(f.capsule(3 * s, 84.5f, 9 * s, 85.5f, 0.9f), rgb(60, 60, 60));
    c.fill(f.circle(6 * s, 79, 1.4f), kInk);
  }
  c.fill(f.ellipse(-3.5f, 71.5f, 4.5f, 2), rgb(70, 60, 55));
  c.fill(f.ellipse(3.5f, 71.5f, 4.5f, 2), rgb(70, 60, 55));
  if (p.face == "angry") {
    c.fill(f.capsule(17, 96, 23, 90, 1.3f), rgb(230, 50, 60));
    c.fill(f.capsule(17, 90, 23, 96, 1.3f), rgb(230, 50, 60));
  }
}

// A side view that looks right, or left when flipped. Of the poses just the two walking ones
// matter, and of the faces just "happy" and "talk", which open the mouth.
void drawDog(Canvas& c, const Rect& box, const Pose& p) {
  Frame f = frameFor(box, 130, p.flip);
  f.cx -= (p.flip ? -1 : 1) * 6 * f.k;  // the head sticks out to one side
  const Color fur = rgb(224, 169, 109), dark = rgb(160, 105, 60), light = rgb(250, 228, 200);
  bool walk = p.pose == "walk_a" || p.pose == "walk_b";
  // Hind feet move by swing and front feet against it, so walk_a and walk_b are opposite halves of
  // a step. The hips stay put and the body covers them.
  float swing = p.pose == "walk_a" ? 5.f : (p.pose == "walk_b" ? -5.f : 0.f);
  c.fill(f.capsule(-36, 44, -52, 66 + (walk ? 3 : 0), 4.2f), fur);
  for (float x : {-26.f, -11.f}) c.fill(f.capsule(x + swing, 4, x, 26, 5.2f), dark);
  for (float x : {14.f, 28.f}) c.fill(f.capsule(x - swing, 4, x, 26, 5.2f), fur);
  c.fill(f.ellipse(0, 38, 40, 20), fur);
  c.fill(f.ellipse(2, 30, 24, 8), light);
  c.fill(f.capsule(24, 50, 30, 46, 3.4f), rgb(220, 60, 70));
  c.fill(f.circle(40, 62, 19), fur);
  c.fill(f.ellipse(28, 64, 7, 14), dark);
  c.fill(f.ellipse(54, 55, 11, 8), light);
  c.fill(f.circle(63, 58, 3.6f), kInk);
  c.fill(f.circle(43, 67, 2.6f), kInk);
  c.fill(f.circle(43.8f, 67.8f, 0.8f), rgb(255, 255, 255));
  if (p.face == "happy" || p.face == "talk") c.fill(f.ellipse(55, 48.5f, 3.4f, 4.5f), kMouth);
}

// Names must match exactly. "head" is accepted besides the four full figures. On false nothing has
// been drawn, and the callers turn that into an error for the entry.
bool drawFigure(Canvas& c, const std::string& who, const Rect& box, const Pose& p) {
  if (who == "heroine") {
    drawHeroine(c, box, p);
  } else if (who == "hero") {
    drawHero(c, box, p);
  } else if (who == "father") {
    drawFather(c, box, p);
  } else if (who == "dog") {
    drawDog(c, box, p);
  } else if (who == "head") {
    drawHeroineHead(c, box, p);
  } else {
    return false;
  }
  return true;
}

}  // namespace assetgen
