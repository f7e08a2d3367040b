/*
 * Reaches each benchmark screen by tapping where a player would, then looks at homeState or the
 * running scene to see whether it opened. The functions that open a screen expect to start from
 * home, and expect() reports a failure on stderr without ending the run. The table in screens()
 * pairs them with what happens on each later frame.
 */
#include "bench/support/screens.h"

#include <cstdio>
#include <string>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "scenes/achievement/achievement_scene.h"
#include "scenes/history/history_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/play/play_scene.h"

namespace bench {

namespace {

// A null node is ignored, so callers can pass a lookup unchecked. The centre is worked out in the
// node's own space and then converted, and the short wait lets the game act on the tap.
void tapCentre(Game& game, engine::Node* node) {
  if (!node) return;
  const engine::Size size = node->getContentSize();
  const engine::Vec2 at = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
  game.tap(at.x, at.y);
  game.seconds(0.1);
}

template <typename T>
bool showing() {
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  return scene && !scene->getChildren().empty() &&
         dynamic_cast<T*>(scene->getChildren().front()) != nullptr;
}

void expect(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "game_bench: %s did not open\n", what);
}

void openActionDialog(Game& game) {
  game.tap(43, 30);  // the actions tab
  game.seconds(0.5);
  // The label only serves to find the entry; its parent is what gets tapped.
  engine::Label* count = homeState.ActionCountLabel[0].get();
  tapCentre(game, count ? count->getParent() : nullptr);
  expect(homeState.viewAction && homeState.spriteDetail, "the action dialog");
}

void openPlayMenu(Game& game) {
  game.tap(121, 30);  // the dates tab
  game.seconds(0.5);
  expect(homeState.viewPlay != nullptr, "the play menu");
}

void startDate(Game& game) {
  openPlayMenu(game);
  if (!homeState.viewPlay || homeState.viewPlay->getChildren().empty()) return;
  auto* list = dynamic_cast<engine::ScrollView*>(homeState.viewPlay->getChildren().front());
  if (!list) return;
  // The first entry of the list is tapped first, and buttonPlay is read only after the game has
  // had time to react to that.
  tapCentre(game, list->getContainer()->getChildren().at(0)->getChildren().front());
  if (homeState.buttonPlay) tapCentre(game, homeState.buttonPlay->getChildren().front());
  game.seconds(0.5);
  expect(showing<PlayScene>(), "the date");
}

// The achievement and history screens open from the header's right buttons.
template <typename T, int X>
void openScreen(Game& game) {
  // X is a template argument so that each instance fits Screen::enter as a plain function; 320 -
  // 121 taps at x = 199.
  game.tap(X, 35);
  game.seconds(0.6);
  expect(showing<T>(), "the achievement or history screen");
}

// A finger pulling the list up and down: one drag a second, then it coasts.
void scrollEverySecond(Game& game, int frame) {
  engine::HeadlessDriver& driver = game.driver();
  // Three drags go from 100 to 500, the next three back. Frame 190 is step 10 of drag 3, so y =
  // 500 - 400 * 10 / 20 = 300. The touch ends on step 20, and the other 39 frames let the list
  // coast.
  const int step = frame % 60;
  const bool up = (frame / 60) % 6 < 3;
  const float from = up ? 100.f : 500.f;
  const float to = up ? 500.f : 100.f;
  if (step == 0) driver.touchBegan(160, from);
  if (step > 0 && step <= 20) driver.touchMoved(160, from + (to - from) * step / 20.f);
  if (step == 20) driver.touchEnded(160, to);
}

}  // namespace

GameOptions playingSave() {
  GameOptions options;
  options.integers = {{"current_money_key", 1'234'567},
                      {"total_money_key", 9'876'543},
                      {"play_spot_stamina_key", 3},
                      {"tap_count_key", 5000}};
  for (int id = 1; id <= 14; ++id) {
    options.integers.emplace_back("action_count_key_" + std::to_string(id), id <= 6 ? 3 : 0);
  }
  return options;
}

const std::vector<Screen>& screens() {
  // Built on the first call and kept until exit, so pointers to its entries stay valid.
  static const std::vector<Screen> list = {
      {"home idle", [](Game&) {}, nullptr, 0},
      {"actions menu + dialog", openActionDialog, nullptr, 0},
      {"play menu", openPlayMenu, nullptr, 0},
      {"date scene", startDate, nullptr, 60},  // a date lasts about ten seconds
      {"achievement scrolling", openScreen<AchievementScene, 320 - 121>, scrollEverySecond, 0},
      {"history", openScreen<HistoryScene, 320 - 43>, nullptr, 0},
  };
  return list;
}

}  // namespace bench
