// The cast, drawn from simple shapes: heroine, hero, father and dog.
#pragma once

#include <string>

#include "canvas.h"

namespace assetgen {

// pose: stand, walk_a, walk_b, talk, success, angry, shy, wave.
// face: smile, happy, shy, surprised, angry, sad, talk.
struct Pose {
  std::string pose = "stand";
  std::string face = "smile";
  bool flip = false;
};

// Each figure stands on the bottom edge of box, centred, as large as fits.
void drawHeroine(Canvas& c, const Rect& box, const Pose& p);
void drawHero(Canvas& c, const Rect& box, const Pose& p);
void drawFather(Canvas& c, const Rect& box, const Pose& p);
void drawDog(Canvas& c, const Rect& box, const Pose& p);
// A heroine's head only (for icons); centred on the box.
void drawHeroineHead(Canvas& c, const Rect& box, const Pose& p);

// who: heroine, hero, father, dog.
bool drawFigure(Canvas& c, const std::string& who, const Rect& box, const Pose& p);

}  // namespace assetgen
