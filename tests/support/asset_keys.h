// What the game asks of the asset pack: every string-table key, picture path
// (relative to "image/hd") and sound path that the screens use. Written down
// from the screens' layouts and scripts, independently of the pack itself, so
// asset checks and screen tours can compare the two.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace testing_support {

// Pages of story chapters 0 to 15 ("story_<chapter>_1" ... "_<pages>").
const std::array<int, 16>& storyPageCounts();

std::vector<std::string> gameStringKeys();
std::vector<std::string> gamePicturePaths();
std::vector<std::string> gameSoundPaths();

}  // namespace testing_support
