// The picture manifest: one picture per line,
//   path width height kind [key=value ...] ["caption"]
// sizes in design units, '#' starts a comment line. A path may hold one range
// "{a..b}": the line then stands for each n of the range, and "$n" in the
// options and the caption is replaced by n.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "canvas.h"

namespace assetgen {

struct PictureEntry {
  std::string path;
  float width = 0, height = 0;
  std::string kind;
  std::map<std::string, std::string> options;
  std::string caption;
  int line = 0;
};

// Parses the manifest text; malformed lines are reported in errors.
std::vector<PictureEntry> parsePictureManifest(const std::string& text,
                                               std::vector<std::string>& errors);

// Draws the entry; false (with a message) for an unknown kind or option value.
bool drawPicture(const PictureEntry& e, Fonts& fonts, Canvas& canvas, std::string& error);

}  // namespace assetgen
