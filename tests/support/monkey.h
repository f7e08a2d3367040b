// A seeded random player ("monkey") for the whole game in the headless engine:
// taps (anywhere, or on a button that shows), drags, the back key, trips to
// the background, clock moves and waits, over a save in a temp folder. When
// the game quits it is launched again on the same save, as a new process
// would be. The same seed plays the same game.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testing_support {

struct MonkeyReport {
  std::set<std::string>
      screensReached;  // "title", "story", "home", "play", "history", "achievement"
  std::map<std::string, int> eventsOn;  // events played on each screen
  int launches = 0;
  int events = 0;
  // One line per failed check, with the moment; the books are checked after
  // every event, at every quit and at the end.
  std::vector<std::string> ledgerFailures;
};

// What the save's books say, and whether they hold. Earned money is what was
// held, lost in dates, or spent on every owned copy and rank-up; every count,
// rank, level and stamina reads inside its range.
std::vector<std::string> checkSaveLedger();

class Monkey {
 public:
  explicit Monkey(std::uint64_t seed);
  ~Monkey();
  Monkey(const Monkey&) = delete;
  Monkey& operator=(const Monkey&) = delete;

  // Plays `events` random events from a fresh save, checking the books as it goes.
  MonkeyReport play(int events);

 private:
  void launch();
  void shutDown();
  void oneEvent();
  void noteScreen();
  void checkBooks(const char* when);

  std::mt19937_64 random_;
  double launchClock_ = 1'700'000'000.0;  // wall clock of the next launch
  TempDir dir_;
  MonkeyReport report_;
  struct Game;
  Game* game_ = nullptr;
};

}  // namespace testing_support
