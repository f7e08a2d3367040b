#include "tests/support/action_rows.h"

#include <algorithm>

#include "engine/headless.h"
#include "engine/label.h"
#include "scenes/home/home_state.h"
#include "tests/support/game_fixture.h"

namespace testing_support {

namespace {
// The list window spans canvas y 0 to 211; rows are 75 high.
constexpr float kLow = 50.f;
constexpr float kHigh = 160.f;
constexpr float kMid = 100.f;
constexpr float kLongestDrag = 140.f;
}  // namespace

engine::Vec2 actionRowCentre(int id) {
  return centreOf(homeState.ActionCountLabel[id - 1]->getParent());
}

void scrollToActionRow(engine::HeadlessDriver& driver, int id) {
  for (int drag = 0; drag < 20; ++drag) {
    const float y = actionRowCentre(id).y;
    if (y >= kLow && y <= kHigh) return;
    // Content follows the finger: up brings lower rows into the window.
    const float by =
        y < kLow ? std::min(kLongestDrag, kMid - y) : -std::min(kLongestDrag, y - kMid);
    const float from = by > 0 ? 30.f : 190.f;
    driver.drag(160, from, 160, from + by, 0.4);
    driver.advance(1.5);
  }
}

}  // namespace testing_support
