/*
 * Combines, inverts and applies 2D affine transforms, where x' = a * x + c * y + tx and y' = b * x
 * + d * y + ty.
 */
#include "engine/types.h"

#include <algorithm>

namespace engine {

// The result applies o first, then this: doubling combined with an o that moves by 5 gives tx = 2
// * 5 = 10.
AffineTransform AffineTransform::concat(const AffineTransform& o) const {
  AffineTransform r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  return r;
}

AffineTransform AffineTransform::inverted() const {
  const float det = a * d - b * c;
  if (det == 0.f) return {};  // degenerate (scale 0): nothing sensible to map back to
  AffineTransform r;
  r.a = d / det;
  r.b = -b / det;
  r.c = -c / det;
  r.d = a / det;
  // Undoes the move in the inverted axes: scale 2 with tx = 10 has det 4, so tx becomes -20 / 4 =
  // -5.
  r.tx = (c * ty - d * tx) / det;
  r.ty = (b * tx - a * ty) / det;
  return r;
}

Rect AffineTransform::applyToRect(const Rect& rect) const {
  const Vec2 p1 = apply({rect.getMinX(), rect.getMinY()});
  const Vec2 p2 = apply({rect.getMaxX(), rect.getMinY()});
  const Vec2 p3 = apply({rect.getMinX(), rect.getMaxY()});
  const Vec2 p4 = apply({rect.getMaxX(), rect.getMaxY()});
  // Rotation or a negative scale can make any corner the outermost.
  const float minX = std::min({p1.x, p2.x, p3.x, p4.x});
  const float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
  const float minY = std::min({p1.y, p2.y, p3.y, p4.y});
  const float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
