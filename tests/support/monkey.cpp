/*
 * Plays a seeded stream of random input against the headless game and checks after every event
 * that the money in the save adds up. play() launches the game, then alternates oneEvent() with
 * checkBooks(), and when the director has ended it shuts the game down and launches again on the
 * same save file. The monkey's choices and the seed given to the engine at each launch come from
 * one generator, so adding or removing a draw changes the rest of the run. checkSaveLedger() needs
 * no Monkey: it compares stored totals with prices taken from the game's own tables.
 */
#include "tests/support/monkey.h"

#include <memory>
#include <sstream>

#include "app/game_application.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/http.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "game/value_manager.h"
#include "scenes/achievement/achievement_scene.h"
#include "scenes/history/history_scene.h"
#include "scenes/home/home_scene.h"
#include "scenes/home/home_state.h"
#include "scenes/play/play_scene.h"
#include "scenes/story/story_scene.h"
#include "scenes/title/title_scene.h"
#include "text/localized_string.h"

namespace testing_support {

namespace {

using VM = ValueManager;

// The canvas: random points fall inside it, and a button counts only when its centre does.
constexpr float kWidth = 320;
constexpr float kHeight = 568;

// Tells the screen by the type of the scene's first child, not of the scene itself. An unknown
// layer gives "", which noteScreen() skips but play() still counts in eventsOn.
std::string screenName() {
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  if (!scene || scene->getChildren().empty()) return "";
  engine::Node* layer = scene->getChildren().front();
  if (dynamic_cast<TitleScene*>(layer)) return "title";
  if (dynamic_cast<StoryScene*>(layer)) return "story";
  if (dynamic_cast<HomeScene*>(layer)) return "home";
  if (dynamic_cast<PlayScene*>(layer)) return "play";
  if (dynamic_cast<HistoryScene*>(layer)) return "history";
  if (dynamic_cast<AchievementScene*>(layer)) return "achievement";
  return "";
}

// Centres of the buttons a player can see and press now.
void collectButtons(engine::Node* node, std::vector<engine::Vec2>& out) {
  // A hidden node ends the walk here, so visible items under a hidden parent are left out too.
  if (!node->isVisible()) return;
  if (auto* item = dynamic_cast<engine::MenuItem*>(node)) {
    auto* menu = dynamic_cast<engine::Menu*>(item->getParent());
    if (item->isEnabled() && menu && menu->isEnabled() && item->isActive()) {
      const engine::Size size = item->getContentSize();
      // The centre is in the item's own space, (50, 20) for an item of 100 x 40, until it is
      // converted to the world space that taps use.
      const engine::Vec2 centre =
          item->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
      if (centre.x >= 0 && centre.x <= kWidth && centre.y >= 0 && centre.y <= kHeight) {
        out.push_back(centre);
      }
    }
  }
  for (engine::Node* child : node->getChildren()) collectButtons(child, out);
}

unsigned long long stored(const std::string& key) { return VM::getValueULongLong(key.c_str()); }

}  // namespace

std::vector<std::string> checkSaveLedger() {
  std::vector<std::string> failures;
  auto fail = [&failures](const std::string& what) { failures.push_back(what); };

  // Signed and 128 bits wide: a sum of 64-bit prices may pass 2^64, and the balance may fall below
  // zero, where unsigned arithmetic would wrap.
  __extension__ typedef __int128 Wide;
  Wide spent = 0;
  for (int id = 1; id <= VM::kActionCount; ++id) {
    const unsigned long long count = stored(VM::keyWithId("action_count_key_", id));
    // A rank never written reads 0, which the game takes as rank 1.
    unsigned long long rank = stored(VM::keyWithId("action_rank_key_", id));
    if (rank == 0) rank = 1;
    if (rank > 4) {
      fail("action " + std::to_string(id) + " rank " + std::to_string(rank));
      // Once reported, the rank is capped so that the COST index below stays within the action's
      // three entries.
      rank = 4;
    }
    // The price of each copy comes from the game's own ladder, read through
    // the mirror, which is put back as it was.
    const unsigned long long mirrored = VM::getActionCount(id);
    // The price depends on the count in the mirror, so a count of 3 adds the prices seen at counts
    // 0, 1 and 2.
    for (unsigned long long k = 0; k < count; ++k) {
      VM::setActionCount(id, k);
      const unsigned long long price = VM::getActionCost(id);
      if (price == ~0ULL) {
        fail("action " + std::to_string(id) + " count " + std::to_string(count) +
             " beyond its price ladder");
        // Stopping here also keeps a count far beyond the ladder from running the loop to its end.
        break;
      }
      spent += price;
    }
    VM::setActionCount(id, mirrored);
    for (unsigned long long from = 1; from < rank; ++from) {
      // Three rank-up prices per action, in a row: action 2 at rank 3 adds entries 3 and 4.
      spent += VM::ActionPowerupItem::COST[(id - 1) * 3 + (from - 1)];
    }
  }

  const unsigned long long earned = stored("total_money_key");
  const unsigned long long held = stored("current_money_key");
  const unsigned long long lost = stored("lost_money_key");
  // Earned 1000, held 300, lost 200 and spent 500 leave 0. A positive rest is money that vanished,
  // a negative one money that was never earned.
  const Wide balance = Wide(earned) - Wide(held) - Wide(lost) - spent;
  if (balance != 0) {
    std::ostringstream line;
    // Streams cannot print a 128-bit integer, hence the casts. Large amounts show rounded, while
    // the test above is exact.
    line << "earned " << earned << " - held " << held << " - lost " << lost << " - spent "
         << static_cast<long double>(spent) << " = " << static_cast<long double>(balance);
    fail(line.str());
  }

  const unsigned long long level = stored("hero_level_key");
  if (level > VM::kMaxLevel) fail("hero level " + std::to_string(level));
  const unsigned long long stamina = stored("play_spot_stamina_key");
  if (stamina > 3) fail("stamina " + std::to_string(stamina));
  return failures;
}

struct Monkey::Game {
  std::unique_ptr<engine::HeadlessDriver> driver;
  std::unique_ptr<GameApplication> app;
};

Monkey::Monkey(std::uint64_t seed) : random_(seed) {}

// Does nothing more when play() has already shut the game down.
Monkey::~Monkey() { shutDown(); }

void Monkey::launch() {
  engine::Settings::getInstance().open(dir_.file("save.db"));
  auto& files = engine::FileUtils::getInstance();
  files.setAssetRoot(ZARNET_ASSET_DIR);
  files.setSearchPaths({"image/hd"});
  engine::PlatformConfig config;
  config.language = "en";
  engine::setPlatformConfig(config);
  resetLocalizedStrings();
  // Drawn anew for each launch, so launches differ yet still follow from the monkey's seed.
  engine::Random::seed(random_());
  engine::SimpleAudio::getInstance().reset();
  engine::SimpleAudio::getInstance().setDevice(engine::createNullAudioDevice());
  // A new process: nothing program-wide is left from the last one.
  homeState = HomeState{};
  chekedRequest = 0;

  engine::HeadlessOptions options;
  options.assetRoot = ZARNET_ASSET_DIR;
  options.render = false;
  options.startTime = launchClock_;
  game_ = new Game;
  game_->driver = std::make_unique<engine::HeadlessDriver>(options);
  game_->app = std::make_unique<GameApplication>();
  game_->driver->launch(*game_->app);
  game_->driver->stepFrames(3);
  ++report_.launches;
}

void Monkey::shutDown() {
  if (!game_) return;
  // The next launch starts a little after this one ended.
  const double ended = game_->driver->now();
  game_->driver.reset();
  game_->app.reset();
  engine::HttpClient::destroyInstance();
  // Closed after the driver and the app are gone, so a write made while they are torn down still
  // finds the store open.
  engine::Settings::getInstance().close();
  delete game_;
  game_ = nullptr;
  launchClock_ = ended + 5;
}

void Monkey::noteScreen() {
  const std::string name = screenName();
  if (!name.empty()) report_.screensReached.insert(name);
}

// Makes lines such as "on home after event 12: stamina 4". A fault that stays in the save is
// reported again at every later check.
void Monkey::checkBooks(const char* when) {
  for (const std::string& failure : checkSaveLedger()) {
    report_.ledgerFailures.push_back(std::string(when) + " after event " +
                                     std::to_string(report_.events) + ": " + failure);
  }
}

void Monkey::oneEvent() {
  engine::HeadlessDriver& driver = *game_->driver;
  // Gives 0 to n - 1; n must not be 0.
  auto below = [this](int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); };
  // Both ends can come up: a draw of 5000 between 0 and 320 gives 160.
  auto between = [this](double low, double high) {
    return low + (high - low) * static_cast<double>(random_() % 10001) / 10000.0;
  };
  auto anywhere = [&] {
    return engine::Vec2(static_cast<float>(between(0, kWidth)),
                        static_cast<float>(between(0, kHeight)));
  };

  // Buttons are collected afresh for each tap, since the one before may have changed the screen.
  // With none to press, the tap lands anywhere.
  auto tapAButton = [&] {
    std::vector<engine::Vec2> buttons;
    if (engine::Scene* scene = engine::Director::getInstance().getRunningScene()) {
      collectButtons(scene, buttons);
    }
    const engine::Vec2 at =
        buttons.empty()
            ? anywhere()
            : buttons[static_cast<std::size_t>(below(static_cast<int>(buttons.size())))];
    driver.tap(at.x, at.y);
  };

  // One draw against rising limits, so each branch's share is the gap between two limits: 40 to 57
  // is a tap anywhere, 18 in 100.
  const int pick = below(100);
  if (pick < 34) {
    tapAButton();
  } else if (pick < 40) {
    // Quick fingers: two or three presses a frame or none apart.
    for (int press = 2 + below(2); press > 0; --press) {
      tapAButton();
      driver.stepFrames(below(2));
    }
  } else if (pick < 58) {
    const engine::Vec2 at = anywhere();
    driver.tap(at.x, at.y);
  } else if (pick < 66) {
    const engine::Vec2 from = anywhere(), to = anywhere();
    driver.drag(from.x, from.y, to.x, to.y, between(0.05, 0.6));
  } else if (pick < 74) {
    driver.pressBack();
  } else if (pick < 78) {
    driver.enterBackground();
    // Half the trips also move the clock, by up to four hours, while the game is in the
    // background.
    if (below(2) == 0) driver.moveWallClock(between(1, 4 * 3600));
    driver.enterForeground();
  } else if (pick < 83) {
    // The clock is set forward, or now and then back a little.
    driver.moveWallClock(below(5) == 0 ? -between(1, 600) : between(1, 3600));
  } else {
    driver.advance(between(0.05, 2.5));
  }
  driver.stepFrames(1 + below(5));
}

MonkeyReport Monkey::play(int events) {
  // Only the report starts over; another call goes on with the same save, clock and generator.
  report_ = MonkeyReport();
  launch();
  for (int i = 0; i < events; ++i) {
    oneEvent();
    ++report_.events;
    noteScreen();
    // The screen is read after the event, so a tap that leads from title to home counts for home.
    ++report_.eventsOn[screenName()];
    // What the store holds after any event is what a kill there would leave.
    checkBooks(("on " + screenName()).c_str());
    // The books are read before shutDown() closes the store. Each quit adds a launch to the first
    // one.
    if (engine::Director::getInstance().isEnded()) {
      checkBooks("quit");
      shutDown();
      launch();
      noteScreen();
    }
  }
  checkBooks("end");
  shutDown();
  return report_;
}

}  // namespace testing_support
