// A day of play on the virtual clock: every three minutes a player taps the
// field, buys an action, goes on a date, scrolls and claims achievements or
// reads the history, in turn. Prints the resident memory and the pictures in
// the texture cache at every simulated hour. Usage: game_soak [HOURS] (24).
#include <cstdio>
#include <cstdlib>

#include "bench/support/counters.h"
#include "bench/support/game_harness.h"
#include "bench/support/screens.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "game/value_manager.h"
#include "scenes/home/home_state.h"

namespace {

void tapCentre(bench::Game& game, engine::Node* node) {
  if (!node) return;
  const engine::Size size = node->getContentSize();
  const engine::Vec2 at = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
  game.tap(at.x, at.y);
  game.seconds(0.2);
}

void backToHome(bench::Game& game) {
  for (int i = 0; i < 4 && (homeState.viewAction || homeState.viewPlay || homeState.spriteDetail);
       ++i) {
    game.driver().pressBack();
    game.seconds(0.3);
  }
}

void tapField(bench::Game& game) {
  for (int i = 0; i < 20; ++i) {
    game.tap(160, 400);
    game.seconds(0.1);
  }
}

void buyAction(bench::Game& game) {
  game.tap(43, 30);
  game.seconds(0.5);
  engine::Label* count = homeState.ActionCountLabel[0].get();
  tapCentre(game, count ? count->getParent() : nullptr);
  game.tap(256, 111);  // buy
  game.seconds(1.5);
  backToHome(game);
}

void goOnADate(bench::Game& game) {
  game.tap(121, 30);
  game.seconds(0.5);
  if (homeState.viewPlay && !homeState.viewPlay->getChildren().empty()) {
    if (auto* list = dynamic_cast<engine::ScrollView*>(homeState.viewPlay->getChildren().front())) {
      tapCentre(game, list->getContainer()->getChildren().at(0)->getChildren().front());
      if (homeState.buttonPlay) tapCentre(game, homeState.buttonPlay->getChildren().front());
      game.seconds(12.0);  // the date, then back home
    }
  }
  backToHome(game);
}

void achievements(bench::Game& game) {
  game.tap(320 - 121, 35);
  game.seconds(0.6);
  for (int drag = 0; drag < 12; ++drag) game.driver().drag(160, 500, 160, 60, 0.2);
  game.seconds(2.0);
  game.tap(300 - 44, 4478 - 86 - 21 - (4466 - 568));  // the first row's reward
  game.seconds(0.5);
  game.tap(320 - 43, 30);  // back
  game.seconds(0.6);
}

void history(bench::Game& game) {
  game.tap(320 - 43, 35);
  game.seconds(0.6);
  for (int drag = 0; drag < 3; ++drag) game.driver().drag(160, 150, 160, 350, 0.5);
  game.seconds(1.0);
  game.driver().pressBack();
  game.seconds(0.6);
}

}  // namespace

int main(int argc, char** argv) {
  const int hours = argc > 1 ? std::max(1, std::atoi(argv[1])) : 24;
  bench::GameOptions options = bench::playingSave();
  options.integers.emplace_back("current_money_key", 1'000'000'000'000LL);
  bench::Game game(options);
  void (*const activities[])(bench::Game&) = {tapField, buyAction, goOnADate, achievements,
                                              history};
  constexpr double kEvery = 180.0;  // seconds of game time between activities
  auto& cache = engine::Director::getInstance().getTextureCache();
  std::printf("%5s %10s %8s %9s %12s\n", "hour", "RSS KiB", "growth", "textures", "cpu s");
  long firstHour = 0;
  int next = 0;
  for (int hour = 0; hour <= hours; ++hour) {
    const long rss = bench::residentKib();
    if (hour == 1) firstHour = rss;
    std::printf("%5d %10ld %8ld %9zu %12.2f\n", hour, rss, hour >= 1 ? rss - firstHour : 0,
                cache.count(), bench::cpuSeconds());
    std::fflush(stdout);
    if (hour == hours) break;
    for (double spent = 0.0; spent < 3600.0; spent += kEvery) {
      const double before = game.driver().now();
      activities[next++ % 5](game);
      const double used = game.driver().now() - before;
      if (used < kEvery) game.seconds(kEvery - used);
    }
  }
  // What the day did, to see that the player got somewhere.
  std::printf("taps %llu, action 1 owned %llu, hero level %llu, achievements %d\n",
              ValueManager::getValueULongLong("tap_count_key"), ValueManager::getActionCount(1),
              ValueManager::getLevel(), ValueManager::getClearedAchievementCount());
  return 0;
}
