// Seeded random play over every screen, from a fresh save, relaunching
// whenever the game quits; the sanitizers watch every step, and the save's
// books must balance after every event (what a kill there would leave).
//
// ZARNET_MONKEY_SEED and ZARNET_MONKEY_EVENTS replace the seed and the length
// of a run (scripts/monkey.sh plays long runs that way).
#include "tests/support/monkey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/value_manager.h"
#include "tests/support/game_fixture.h"

namespace testing_support {
namespace {

constexpr int kEvents = 2500;

unsigned long long fromEnvironment(const char* name, unsigned long long fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

class MonkeyTest : public ::testing::TestWithParam<unsigned long long> {};

TEST_P(MonkeyTest, PlaysEveryScreenAndTheBooksBalance) {
  const unsigned long long seed = fromEnvironment("ZARNET_MONKEY_SEED", GetParam());
  const int events = static_cast<int>(fromEnvironment("ZARNET_MONKEY_EVENTS", kEvents));
  Monkey monkey(seed);
  const MonkeyReport report = monkey.play(events);

  std::string reached;
  for (const auto& [screen, count] : report.eventsOn) {
    reached += screen + ":" + std::to_string(count) + " ";
  }
  std::printf("monkey seed %llu: %d events, %d launches, screens: %s\n", seed, report.events,
              report.launches, reached.c_str());
  EXPECT_EQ(report.events, events);
  for (const char* screen : {"title", "story", "home", "play", "history", "achievement"}) {
    EXPECT_EQ(report.screensReached.count(screen), 1u)
        << "seed " << seed << " never saw " << screen;
  }
  if (!report.ledgerFailures.empty()) {
    std::string first;
    for (std::size_t i = 0; i < report.ledgerFailures.size() && i < 5; ++i) {
      first += "\n  " + report.ledgerFailures[i];
    }
    ADD_FAILURE() << "seed " << seed << ": " << report.ledgerFailures.size()
                  << " ledger failures, the first:" << first;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::Values(2, 3, 9));

using LedgerTest = GameFixture;

// The check itself: books that balance pass, and each kind of fault is named.
TEST_F(LedgerTest, BalancedBooksPassAndEachFaultIsNamed) {
  using VM = ValueManager;
  EXPECT_TRUE(checkSaveLedger().empty()) << "a fresh save";

  // Two copies of action 1 (15 + the second price) and its first rank-up.
  VM::setValueULongLong("action_count_key_1", 2);
  VM::setValueULongLong("action_rank_key_1", 2);
  VM::setActionCount(1, 1);
  const unsigned long long second = VM::getActionCost(1);
  VM::setActionCount(1, 0);
  const unsigned long long spent = 15 + second + VM::ActionPowerupItem::COST[0];
  VM::setValueULongLong("total_money_key", spent + 500);
  VM::setValueULongLong("current_money_key", 400);
  VM::setValueULongLong("lost_money_key", 100);
  VM::setValueULongLong("hero_level_key", VM::kMaxLevel);
  VM::setValueULongLong("play_spot_stamina_key", 3);
  EXPECT_TRUE(checkSaveLedger().empty());
  EXPECT_EQ(VM::getActionCount(1), 0u) << "the mirror is left as it was";

  struct Fault {
    const char* key;
    unsigned long long value;
    const char* named;
  };
  const Fault faults[] = {
      {"current_money_key", 401, "earned"},          // money from nowhere
      {"lost_money_key", 99, "earned"},              // a loss not recorded
      {"action_count_key_1", 3, "earned"},           // a copy not paid for
      {"action_rank_key_1", 5, "rank 5"},            //
      {"action_count_key_2", 1ULL << 40, "ladder"},  //
      {"hero_level_key", VM::kMaxLevel + 1, "hero level"},
      {"play_spot_stamina_key", 4, "stamina 4"},
  };
  for (const Fault& fault : faults) {
    const unsigned long long kept = VM::getValueULongLong(fault.key);
    VM::setValueULongLong(fault.key, fault.value);
    const std::vector<std::string> failures = checkSaveLedger();
    ASSERT_FALSE(failures.empty()) << fault.key;
    EXPECT_NE(failures.front().find(fault.named), std::string::npos)
        << fault.key << ": " << failures.front();
    VM::setValueULongLong(fault.key, kept);
  }
  EXPECT_TRUE(checkSaveLedger().empty());
}

}  // namespace
}  // namespace testing_support
