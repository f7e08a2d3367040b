// The kill loop: zarnet plays a scripted game (taps, purchases, rank-ups, trips
// to the background) and is killed with SIGKILL at random moments, again and
// again on the same save. After every kill the save must be whole, every
// purchase and rank-up in it whole (money spent if and only if the count or
// rank grew), and the money at most one second of income behind what the
// game last showed. ZARNET_KILL_LOOP_KILLS sets the number of kills (15).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>

#include "engine/settings.h"
#include "game/value_manager.h"
#include "tests/desktop/save_game_fixture.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace save_testing {
namespace {

constexpr int kAction = 2;  // its row is on screen when the menu opens
constexpr int kIterations = 8;
constexpr unsigned long long kStartMoney = 1'000'000'000'000'000ULL;

struct Stored {
  unsigned long long current = 0, total = 0, count = 0;
  int rank = 1;
  unsigned long long rate = 0;  // income per second
};

unsigned long long number(const std::optional<std::string>& text) {
  return text ? std::strtoull(text->c_str(), nullptr, 10) : 0;
}

Stored readSave(const std::string& path) {
  Stored s;
  s.current = number(inFile(path, "current_money_key"));
  s.total = number(inFile(path, "total_money_key"));
  for (int id = 1; id <= ValueManager::kActionCount; ++id) {
    const unsigned long long count =
        number(inFile(path, ValueManager::keyWithId("action_count_key_", id).c_str()));
    const unsigned long long rank =
        number(inFile(path, ValueManager::keyWithId("action_rank_key_", id).c_str()));
    ValueManager::setActionCount(id, count);
    ValueManager::setActionRank(id, rank == 0 ? 1 : static_cast<int>(rank));
    if (id == kAction) {
      s.count = count;
      s.rank = rank == 0 ? 1 : static_cast<int>(rank);
    }
  }
  s.rate = ValueManager::getMoneyRate();
  return s;
}

// What buying from count `from` to `to` and ranking from `fromRank` to
// `toRank` costs, step by step as the game charges it.
unsigned long long spent(unsigned long long from, unsigned long long to, int fromRank, int toRank) {
  unsigned long long sum = 0;
  for (unsigned long long c = from; c < to; ++c) {
    ValueManager::setActionCount(kAction, c);
    sum += ValueManager::getActionCost(kAction);
  }
  for (int r = fromRank; r < toRank; ++r) {
    ValueManager::setActionRank(kAction, r);
    sum += ValueManager::getActionRnakupCost(kAction);
  }
  return sum;
}

// The script of one run; purchasesBefore[i] and rankupsBefore[i] are what the
// game has done when it prints its money for the i-th time.
struct Script {
  std::string text;
  std::vector<int> purchasesBefore, rankupsBefore;
};

Script makeScript(int rank) {
  Script s;
  int purchases = 0, rankups = 0;
  for (int i = 0; i < kIterations; ++i) {
    for (int t = 0; t < 3; ++t) s.text += "tap 160 450\nwait 0.05\n";
    // Money is saved each second: what is bought next is bought with saved money.
    s.text += "wait 1.1\ntap 43 30\nwait 0.3\ntap 160 85\nwait 0.3\n";
    s.text += "tap 256 111\nwait 0.1\ntap 256 111\nwait 0.1\n";
    purchases += 2;
    if (rank + rankups < 4) {
      s.text += "tap 160 111\nwait 0.3\ntap 216 300\nwait 0.3\nback\nwait 0.2\n";
      ++rankups;
    }
    s.text +=
        "back\nwait 0.2\nback\nwait 1.1\nbackground\nclock +20\nforeground\nwait 1.1\ntexts\n";
    s.purchasesBefore.push_back(purchases);
    s.rankupsBefore.push_back(rankups);
  }
  return s;
}

struct Played {
  bool killed = false;
  std::vector<unsigned long long> moneyShown;  // at each print
};

// Runs zarnet on the script and kills it after killAfter (never when negative).
Played play(const std::string& save, const std::string& scriptPath,
            std::chrono::microseconds killAfter) {
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  std::string binary = std::string(ZARNET_BINARY_DIR) + "/zarnet";
  std::vector<std::string> args = {binary,     "--headless", "--no-jvm", "--save",    save,
                                   "--script", scriptPath,   "--now",    "1700000000"};
  if (std::string emulator = ZARNET_TEST_EMULATOR; !emulator.empty()) {
    args.insert(args.begin(), emulator);  // a cross build's program runs under it
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);

  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + killAfter;
  Played run;
  char buffer[4096];
  for (;;) {
    int waitMs = -1;
    if (killAfter.count() >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      waitMs = static_cast<int>(std::max<long long>(0, left.count()));
    }
    pollfd p{out[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, waitMs);
    if (ready == 0) {
      ::kill(pid, SIGKILL);
      run.killed = true;
      break;
    }
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, std::size_t(n));
  ::close(out[0]);
  if (!run.killed) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) run.killed = true;

  // Only whole lines were printed before the kill; the money label sits at the top.
  std::size_t at = 0;
  while ((at = output.find(" 567 \xC2\xA5", at)) != std::string::npos) {
    const std::size_t end = output.find('\n', at);
    if (end == std::string::npos) break;
    std::string digits;
    for (std::size_t i = at + 7; i < end; ++i) {
      if (output[i] >= '0' && output[i] <= '9') digits += output[i];
    }
    run.moneyShown.push_back(std::strtoull(digits.c_str(), nullptr, 10));
    at = end;
  }
  return run;
}

TEST(SaveKillLoop, EveryKillLeavesAWholeSaveAndWholeEvents) {
  const char* env = std::getenv("ZARNET_KILL_LOOP_KILLS");
  const int kills = env ? std::max(1, std::atoi(env)) : 15;
  testing_support::TempDir dir;
  const std::string save = dir.file("save.db");
  auto& store = engine::Settings::getInstance();
  ASSERT_TRUE(store.open(save));
  store.setBoolForKey("is_not_first_now_key", true);
  store.setBoolForKey("key_is_first_wake_setting_music", true);
  store.setStringForKey("current_money_key", std::to_string(kStartMoney));
  store.setStringForKey("total_money_key", std::to_string(kStartMoney));
  store.setStringForKey("hero_level_key", "10000");  // every rank-up of the action
  store.setStringForKey("action_count_key_1", "1");
  store.setStringForKey(ValueManager::keyWithId("action_count_key_", kAction).c_str(), "1");
  store.close();

  std::mt19937 rng(1600);
  std::chrono::microseconds fullRun{0};
  int integrityOk = 0, halfApplied = 0, lagging = 0, purchasesSeen = 0, rankupsSeen = 0;
  for (int k = 0; k <= kills; ++k) {
    Stored before = readSave(save);
    if (before.rank == 4 || before.count >= 40) {
      // Prices grow by 1.15 a copy: start the action over, from this run on.
      ASSERT_TRUE(store.open(save));
      store.setStringForKey(ValueManager::keyWithId("action_rank_key_", kAction).c_str(), "1");
      store.setStringForKey(ValueManager::keyWithId("action_count_key_", kAction).c_str(), "1");
      store.close();
      before = readSave(save);
    }
    const Script script = makeScript(before.rank);
    const std::string scriptPath = dir.file("script.txt");
    std::ofstream(scriptPath) << script.text;

    // The first run, unkilled, measures how long a whole run takes.
    const auto start = std::chrono::steady_clock::now();
    const auto killAfter = k == 0
                               ? std::chrono::microseconds(-1)
                               : std::chrono::microseconds(std::uniform_int_distribution<long long>(
                                     0, fullRun.count() * 11 / 10)(rng));
    const Played run = play(save, scriptPath, killAfter);
    if (k == 0) {
      fullRun = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - start);
      ASSERT_FALSE(run.killed);
      ASSERT_EQ(run.moneyShown.size(), std::size_t(kIterations)) << "the script did not play";
    }

    SCOPED_TRACE("kill " + std::to_string(k));
    if (integrityOf(save) == "ok") ++integrityOk;
    const Stored after = readSave(save);
    ASSERT_GE(after.count, before.count);
    ASSERT_GE(after.rank, before.rank);
    if (k == 0) {
      EXPECT_EQ(after.count, before.count + std::size_t(script.purchasesBefore.back()));
      EXPECT_EQ(after.rank, before.rank + script.rankupsBefore.back());
    }
    purchasesSeen += static_cast<int>(after.count - before.count);
    rankupsSeen += after.rank - before.rank;
    // One second of income, and one money tick more, may not be saved yet.
    const unsigned long long allowance = after.rate + after.rate / 10 + 1;
    const unsigned long long spentHere = spent(before.count, after.count, before.rank, after.rank);
    // Earned money that reached the save, measured against the run's start.
    const long long unsavedTotal =
        static_cast<long long>(spentHere) -
        static_cast<long long>((after.total - after.current) - (before.total - before.current));
    if (unsavedTotal < 0 || static_cast<unsigned long long>(unsavedTotal) > allowance) {
      ++halfApplied;
      ADD_FAILURE() << "half-applied event: spent " << spentHere << ", total - current moved by "
                    << (after.total - after.current) - (before.total - before.current);
    }
    if (!run.moneyShown.empty()) {
      const std::size_t i = run.moneyShown.size() - 1;
      const unsigned long long earnedShown =
          run.moneyShown[i] + spent(before.count, before.count + script.purchasesBefore[i],
                                    before.rank, before.rank + script.rankupsBefore[i]);
      const unsigned long long earnedSaved = after.current + spentHere;
      if (earnedSaved + allowance < earnedShown) {
        ++lagging;
        ADD_FAILURE() << "money went back: shown " << earnedShown << ", saved " << earnedSaved;
      }
    }
  }
  std::printf(
      "kill loop: %d kills, integrity ok %d, half-applied events %d, money lagging %d, "
      "purchases %d, rank-ups %d, a whole run %lld ms\n",
      kills, integrityOk, halfApplied, lagging, purchasesSeen, rankupsSeen,
      static_cast<long long>(fullRun.count() / 1000));
  EXPECT_EQ(integrityOk, kills + 1);
  EXPECT_GT(purchasesSeen, 0);
}

}  // namespace
}  // namespace save_testing
