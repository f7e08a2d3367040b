// The zarnet host run as a program: scripts, exit codes and the save tools.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/save_lock.h"
#include "engine/settings.h"
#include "tests/support/loopback_http.h"
#include "tests/support/run_program.h"
#include "tests/support/save_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using testing_support::Outcome;
using testing_support::slurp;

// Whether some other process holds the lock the game takes beside the save.
bool lockedElsewhere(const std::string& save) {
  const int fd = ::open(desktop::SaveLock::pathFor(save).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

class ZarnetHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The child inherits the environment, and a proxy set on the machine could otherwise take the
    // request meant for the loopback server.
    for (const char* v :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
      unsetenv(v);
    }
  }

  std::string save() const { return dir_.file("save.db"); }

  // Starts zarnet with args; stdout and stderr go to files named after tag, so
  // nothing blocks. Returns the process id, 0 when it cannot start.
  pid_t start(std::vector<std::string> args, const std::string& tag = "") {
    args.insert(args.begin(), std::string(ZARNET_BINARY_DIR) + "/zarnet");
    return testing_support::startProgram(std::move(args), dir_.file("out" + tag + ".txt"),
                                         dir_.file("err" + tag + ".txt"), ZARNET_TEST_EMULATOR);
  }

  Outcome finish(pid_t pid, const std::string& tag = "") {
    return testing_support::finishProgram(pid, dir_.file("out" + tag + ".txt"),
                                          dir_.file("err" + tag + ".txt"));
  }

  // Runs zarnet with args to its end.
  Outcome zarnet(std::vector<std::string> args) { return finish(start(std::move(args))); }

  // Overwrites the script file on each call but keeps the save, so state carries over between
  // calls in one test. Extra options are added after the standard ones. The run goes without the
  // Java layer.
  Outcome script(const std::string& text, std::vector<std::string> extra = {}) {
    const std::string file = dir_.file("script.txt");
    std::ofstream(file) << text;
    std::vector<std::string> args{"--headless", "--script", file, "--save", save(), "--no-jvm"};
    args.insert(args.end(), extra.begin(), extra.end());
    return zarnet(args);
  }

  // The save says the home screen has been seen, so runs start there.
  void startAtHome() {
    ASSERT_EQ(zarnet({"save-set", "--save", save(), "is_not_first_now_key", "bool", "true"}).code,
              0);
  }

  // While another copy holds the save: a headless copy, a window and save-set
  // started at once on `path` each say so and end with status 1, none of
  // their writes reaching the save, which save-dump still reads. Returns the
  // headless copy's script (two taps), for the copy that plays next.
  std::string expectSecondCopiesRefused(const std::string& path) {
    const std::string file = dir_.file("taps.txt");
    std::ofstream(file) << "wait 1\ntap 160 450\ntap 160 450\nwait 1\nbackground\n";
    const pid_t headless =
        start({"--headless", "--script", file, "--save", path, "--no-jvm"}, "headless");
    const pid_t window = start({"--save", path, "--no-jvm"}, "window");
    const pid_t set =
        start({"save-set", "--save", path, "current_money_key", "string", "9"}, "set");
    for (auto [pid, tag] : {std::pair{headless, "headless"}, {window, "window"}, {set, "set"}}) {
      SCOPED_TRACE(tag);
      Outcome run = finish(pid, tag);
      EXPECT_EQ(run.code, 1) << run.err;
      EXPECT_NE(run.err.find("Zarnet is already running with this save"), std::string::npos)
          << run.err;
      // The message box draws with the pack's font, never the system's.
      EXPECT_EQ(run.err.find("no font"), std::string::npos) << run.err;
    }
    Outcome dump = zarnet({"save-dump", "--save", path});
    EXPECT_EQ(dump.code, 0) << "reading beside a game is fine: " << dump.err;
    EXPECT_EQ(dump.out.find("tap_count_key"), std::string::npos) << "the taps of the second copy";
    EXPECT_EQ(dump.out.find("current_money_key\tstring\t9\n"), std::string::npos);
    return file;
  }

  // Waits for the game started as "holder" to lock save(); one that never
  // does is killed, so no test leaves it running.
  ::testing::AssertionResult holdsSave(pid_t holder) {
    for (int i = 0; i < 600 && !lockedElsewhere(save()); ++i) usleep(50 * 1000);
    if (lockedElsewhere(save())) return ::testing::AssertionSuccess();
    ::kill(holder, SIGKILL);
    return ::testing::AssertionFailure()
           << "the first copy never held the save: " << finish(holder, "holder").err;
  }

  testing_support::TempDir dir_;
};

TEST_F(ZarnetHostTest, AScriptRunsEveryCommandAndExitsZero) {
  startAtHome();
  // The first run only discovers a label that is really on screen, so the second can expect it
  // without this test fixing any game text.
  Outcome first = script("wait 1\ntexts\n");
  ASSERT_EQ(first.code, 0) << first.err;
  // `texts` prints "x y text" per visible label.
  std::istringstream lines(first.out);
  std::string line, someText;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    double x = 0, y = 0;
    std::string text;
    // Keeps lines made of two numbers, one space and a text; anything else on stdout is skipped.
    // Getting the single space by hand leaves the rest of the line, inner spaces included, as the
    // text.
    if (!(fields >> x >> y) || fields.get() != ' ' || !std::getline(fields, text)) continue;
    if (someText.empty() && !text.empty()) someText = text;
  }
  ASSERT_FALSE(someText.empty()) << "no label lines in:\n" << first.out;

  const std::string shot = dir_.file("shot.png");
  Outcome run = script(
      "# every command once\n"
      "wait 0.5   # trailing comments are fine\n"
      "expect-text " +
      someText +
      "\n"
      "tap 160 284\n"
      "drag 160 300 160 200 0.3\n"
      "background\n"
      "clock +3600\n"
      "foreground\n"
      "clock -10\n"
      "wait 0.2\n"
      "shot " +
      shot +
      "\n"
      "texts\n"
      "quit\n"
      "expect-text this line is never reached\n");
  // Zero also proves that quit stops the script, since the expectation after it would fail and
  // give 1.
  EXPECT_EQ(run.code, 0) << run.err;
  ASSERT_TRUE(fs::exists(shot));
  // The first eight bytes of every PNG file are this fixed signature.
  EXPECT_EQ(slurp(shot).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(ZarnetHostTest, AFailedExpectationExitsOneNamingTheLine) {
  startAtHome();
  Outcome run =
      script("wait 0.1\n# looking for something absent\nexpect-text no such label anywhere\n");
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("line 3"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("no such label anywhere"), std::string::npos) << run.err;
}

// Each bad line is placed third, after a good command and a blank line. The missing save shows
// that the whole script is parsed before the first wait is run.
TEST_F(ZarnetHostTest, ABadScriptLineExitsTwoBeforeAnythingRuns) {
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"jump 3", "unknown command"},
      {"wait", "wrong number of arguments"},
      {"wait soon", "not a number"},
      {"tap 10", "wrong number of arguments"},
      {"drag 1 2 3 4", "wrong number of arguments"},
      {"wait -2", "negative"},
      {"clock +1e400", "not a number"},
      {"expect-text", "missing argument"},
      {"shot", "missing argument"},
      {"back 1", "wrong number of arguments"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Outcome run = script(std::string("wait 1\n\n") + c.line + "\nwait 1\n");
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("line 3"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(save())) << "the game never started";
  }
}

TEST_F(ZarnetHostTest, BadUsageExitsTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--headless"},
      {"--script", "x.txt"},
      {"--headless", "--script", dir_.file("absent.txt")},
      {"--headless", "--script", dir_.path().string(), "--save", save()},
      {"--now", "1700000000", "--save", save()},
      {"--platform", "mars"},
      {"--now", "yesterday"},
      {"--now", "1e12"},
      {"--seed", "-1"},
      {"--frobnicate"},
      {"--save"},
      {"save-set", "--save", save(), "k", "float", "1.5"},
      {"save-set", "--save", save(), "k", "int", "12x"},
      {"save-set", "--save", save(), "k", "int", "2147483648"},
      {"save-set", "--save", save(), "k", "bool", "yes"},
      {"save-set", "--save", save(), "k", "int"},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    SCOPED_TRACE(joined);
    Outcome run = zarnet(args);
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_FALSE(fs::exists(save()));
}

TEST_F(ZarnetHostTest, SaveSetAndSaveDumpWorkWhileTheSaveIsOpenElsewhere) {
  // This process plays the running game, holding the save open.
  auto& store = engine::Settings::getInstance();
  ASSERT_TRUE(store.open(save()));
  store.setStringForKey("current_money_key", "500");

  EXPECT_EQ(zarnet({"save-set", "--save", save(), "zz_name", "string", "two words"}).code, 0);
  EXPECT_EQ(zarnet({"save-set", "--save", save(), "a_int", "int", "-5"}).code, 0);
  EXPECT_EQ(zarnet({"save-set", "--save", save(), "m_flag", "bool", "false"}).code, 0);
  // The values were written by other processes after this store was opened, and it must return
  // them without being reopened.
  EXPECT_EQ(store.getStringForKey("zz_name"), "two words");
  EXPECT_EQ(store.getIntegerForKey("a_int"), -5);
  EXPECT_TRUE(store.hasKey("m_flag"));

  Outcome dump = zarnet({"save-dump", "--save", save()});
  EXPECT_EQ(dump.code, 0) << dump.err;
  // The rows come out ordered by key, not in the order written: current_money_key was first in and
  // is printed second.
  EXPECT_EQ(dump.out,
            "a_int\tint\t-5\n"
            "current_money_key\tstring\t500\n"
            "m_flag\tbool\tfalse\n"
            "zz_name\tstring\ttwo words\n");
  store.close();

  // A save that is not there gives 1, apart from the 2 used for bad usage.
  EXPECT_EQ(zarnet({"save-dump", "--save", dir_.file("absent.db")}).code, 1);
  EXPECT_FALSE(fs::exists(dir_.file("absent.db"))) << "dumping does not create a save";
}

TEST_F(ZarnetHostTest, ASecondCopyOnAHeldSaveSaysSoAndEndsUntilTheHolderIsGone) {
  startAtHome();
  // The first copy plays in a window (SDL's dummy display under ctest).
  const pid_t holder = start({"--save", save(), "--no-jvm"}, "holder");
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(holdsSave(holder));

  const std::string file = expectSecondCopiesRefused(save());

  // A copy killed outright leaves no lock behind: the kernel drops it.
  ::kill(holder, SIGKILL);
  EXPECT_EQ(finish(holder, "holder").code, 128 + SIGKILL);
  Outcome next = zarnet({"--headless", "--script", file, "--save", save(), "--no-jvm"});
  EXPECT_EQ(next.code, 0) << next.err;
  EXPECT_EQ(zarnet({"save-set", "--save", save(), "zz", "int", "1"}).code, 0);
  const Outcome dump = zarnet({"save-dump", "--save", save()});
  EXPECT_NE(dump.out.find("tap_count_key\tstring\t2\n"), std::string::npos) << dump.out;
}

// A window game stopped for a while (the machine asleep, SIGSTOP) is paid the
// stop as time away when it runs again, as if it had gone to the background.
TEST_F(ZarnetHostTest, AWindowGameStoppedForSecondsIsPaidTheStopAsTimeAway) {
  startAtHome();
  ASSERT_EQ(zarnet({"save-set", "--save", save(), "action_count_key_1", "string", "100"}).code, 0);
  auto earned = [&] {
    const std::string out = zarnet({"save-dump", "--save", save()}).out;
    const std::string key = "total_money_key\tstring\t";
    const std::size_t at = out.find(key);
    return at == std::string::npos ? 0ull : std::stoull(out.substr(at + key.size()));
  };
  const pid_t game = start({"--save", save(), "--no-jvm"}, "game");
  ASSERT_GT(game, 0);
  // Home saves the money it pays once a second.
  for (int i = 0; i < 600 && earned() == 0; ++i) usleep(50 * 1000);
  ::kill(game, SIGSTOP);
  const unsigned long long before = earned();
  sleep(5);
  ::kill(game, SIGCONT);
  usleep(1500 * 1000);
  ::kill(game, SIGTERM);  // a closed window: the game saves
  const Outcome run = finish(game, "game");
  EXPECT_EQ(run.code, 0) << run.err;
  ASSERT_GT(before, 0u) << run.err;
  // Five stopped seconds at ¥100/s, and the played ones; without the stop
  // counted, about ¥300.
  EXPECT_GE(earned() - before, 500u);
}

// Another name of the same file, in another folder, is the same save.
TEST_F(ZarnetHostTest, ASecondCopyThroughAHardLinkToAHeldSaveIsRefusedToo) {
  startAtHome();
  const pid_t holder = start({"--save", save(), "--no-jvm"}, "holder");
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(holdsSave(holder));
  fs::create_directories(dir_.file("elsewhere"));
  const std::string link = dir_.file("elsewhere/other.db");
  ASSERT_EQ(::link(save().c_str(), link.c_str()), 0);

  const std::string file = expectSecondCopiesRefused(link);

  ::kill(holder, SIGKILL);
  EXPECT_EQ(finish(holder, "holder").code, 128 + SIGKILL);
  Outcome next = zarnet({"--headless", "--script", file, "--save", link, "--no-jvm"});
  EXPECT_EQ(next.code, 0) << next.err;
  // Read under the name it played under: the killed holder's journal lies
  // beside the other name only.
  const Outcome dump = zarnet({"save-dump", "--save", link});
  EXPECT_NE(dump.out.find("tap_count_key\tstring\t2\n"), std::string::npos) << dump.out;
}

// A save the holder made itself, and one it made anew after moving a damaged
// file aside: a link made to the new file while the game plays is held too.
TEST_F(ZarnetHostTest, TheSaveAHolderMakesIsHeldUnderEveryName) {
  const std::string fresh = dir_.file("fresh.db"), damaged = dir_.file("damaged.db");
  std::ofstream(damaged) << std::string(3000, 'x');
  const pid_t holders[] = {start({"--save", fresh, "--no-jvm"}, "fresh"),
                           start({"--save", damaged, "--no-jvm"}, "damaged")};
  auto heldAgain = [&] {
    // The damaged file goes aside and a new one takes its name.
    return lockedElsewhere(fresh) && lockedElsewhere(damaged) &&
           slurp(damaged).rfind("SQLite format 3", 0) == 0;
  };
  for (int i = 0; i < 600 && !heldAgain(); ++i) usleep(50 * 1000);
  const bool held = heldAgain();
  fs::create_directories(dir_.file("elsewhere"));
  std::vector<pid_t> copies;
  for (const std::string& save : {fresh, damaged}) {
    const std::string link = dir_.file("elsewhere/" + fs::path(save).filename().string());
    EXPECT_EQ(::link(save.c_str(), link.c_str()), 0) << save;
    copies.push_back(start({"save-set", "--save", link, "current_money_key", "string", "9"},
                           fs::path(save).stem().string() + "-set"));
  }
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const std::string tag = i == 0 ? "fresh-set" : "damaged-set";
    SCOPED_TRACE(tag);
    Outcome run = finish(copies[i], tag);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("Zarnet is already running with this save"), std::string::npos)
        << run.err;
  }
  for (pid_t holder : holders) ::kill(holder, SIGKILL);
  EXPECT_TRUE(held) << finish(holders[0], "fresh").err << finish(holders[1], "damaged").err;
  if (held) {
    finish(holders[0], "fresh");
    finish(holders[1], "damaged");
  }
  for (const std::string& save : {fresh, damaged}) {
    EXPECT_EQ(zarnet({"save-dump", "--save", save}).out.find("current_money_key\tstring\t9"),
              std::string::npos)
        << save;
  }
}

// Numbers a player typed into the save with save-set: the built game shows
// each in its range, and the ones the loader writes back are stored so.
TEST_F(ZarnetHostTest, HostileNumbersInAnEditedSaveReadInRangeInTheBuiltGame) {
  struct Case {
    const char* key;
    const char* text;
    const char* shown;   // a label on the home screen
    const char* stored;  // the text under key afterwards
  };
  const std::string top = "18446744073709551615";
  const Case cases[] = {
      {"hero_level_key", top.c_str(), "Lv.999,999", "999999"},
      {"hero_level_key", "99999999999999999999", "Lv.999,999", "999999"},
      {"hero_level_key", "1000000000000", "Lv.999,999", "999999"},
      {"hero_level_key", "-1", "Lv.1", "1"},
      {"hero_level_key", "0", "Lv.1", "1"},
      {"action_count_key_1", top.c_str(), "¥2,147,483,647/s", top.c_str()},
      {"action_count_key_1", "-5", "¥0/s", "-5"},
      {"of_used_count_key", top.c_str(), "+1000%", top.c_str()},
      // The money the game saves again as it earns.
      {"current_money_key", "-1", "¥0", "0"},
      {"current_money_key", "99999999999999999999", "¥18,446,744,073,709,551,615", top.c_str()},
  };
  const std::size_t count = std::size(cases);
  auto saveOf = [&](std::size_t i) { return dir_.file("edited" + std::to_string(i) + ".db"); };
  // Each step runs for every case at once.
  auto each = [&](auto argsOf) {
    std::vector<pid_t> pids;
    for (std::size_t i = 0; i < count; ++i) pids.push_back(start(argsOf(i), std::to_string(i)));
    std::vector<Outcome> outcomes;
    for (std::size_t i = 0; i < count; ++i) outcomes.push_back(finish(pids[i], std::to_string(i)));
    return outcomes;
  };
  for (const Outcome& set : each([&](std::size_t i) -> std::vector<std::string> {
         return {"save-set", "--save", saveOf(i), "is_not_first_now_key", "bool", "true"};
       })) {
    ASSERT_EQ(set.code, 0) << set.err;
  }
  for (const Outcome& set : each([&](std::size_t i) -> std::vector<std::string> {
         return {"save-set", "--save", saveOf(i), cases[i].key, "string", cases[i].text};
       })) {
    ASSERT_EQ(set.code, 0) << set.err;
  }
  const std::string file = dir_.file("look.txt");
  std::ofstream(file) << "wait 1.2\ntexts\n";
  const std::vector<Outcome> runs = each([&](std::size_t i) -> std::vector<std::string> {
    return {"--headless", "--script", file, "--save", saveOf(i), "--no-jvm"};
  });
  const std::vector<Outcome> dumps = each([&](std::size_t i) -> std::vector<std::string> {
    return {"save-dump", "--save", saveOf(i)};
  });
  for (std::size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.key) + " = " + c.text);
    ASSERT_EQ(runs[i].code, 0) << runs[i].err;
    // `texts` prints "x y text" per visible label.
    EXPECT_NE(runs[i].out.find(std::string(" ") + c.shown + "\n"), std::string::npos)
        << runs[i].out;
    EXPECT_EQ(runs[i].out.find(" -"), std::string::npos) << runs[i].out;
    EXPECT_NE(dumps[i].out.find(std::string(c.key) + "\tstring\t" + c.stored + "\n"),
              std::string::npos)
        << dumps[i].out;
  }
}

// Older stores may hold any row SQLite allows; the dump shows each on one line.
TEST_F(ZarnetHostTest, SaveDumpShowsEveryRowAFileCanHold) {
  testing_support::execSql(save(), std::string(testing_support::kOlderSettingsTable) +
                                       "INSERT INTO settings VALUES (NULL, 0, 'true'), "
                                       "('odd', 7, 'x'), ('tab\tkey', 2, 'two\nlines\\'), "
                                       "('textkind', 'k', X'0001')");
  const std::string before = slurp(save());
  Outcome dump = zarnet({"save-dump", "--save", save()});
  EXPECT_EQ(dump.code, 0) << dump.err;
  // A null key prints as \N, kinds 0 and 2 by name, and unknown kinds as they are stored. Tab,
  // line break and backslash are escaped, so the tabs between columns and the line ends stay
  // unambiguous.
  EXPECT_EQ(dump.out,
            "\\N\tbool\ttrue\n"
            "odd\t7\tx\n"
            "tab\\tkey\tstring\ttwo\\nlines\\\\\n"
            "textkind\tk\t\\x00\\x01\n");
  // Compared inside EXPECT_TRUE, so a failure does not print two binary files.
  EXPECT_TRUE(slurp(save()) == before) << "dumping changed the save";

  // Setting an existing key replaces its unknown kind as well as its value, and the row with the
  // null key survives the write.
  EXPECT_EQ(zarnet({"save-set", "--save", save(), "odd", "int", "3"}).code, 0);
  dump = zarnet({"save-dump", "--save", save()});
  EXPECT_NE(dump.out.find("odd\tint\t3\n"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("\\N\tbool\ttrue\n"), std::string::npos) << dump.out;
}

TEST_F(ZarnetHostTest, TheWallClockStartsAtNowAndMovesWithClock) {
  startAtHome();
  Outcome run = script("wait 1\nclock +100\nbackground\n", {"--now", "1700000000"});
  ASSERT_EQ(run.code, 0) << run.err;
  engine::Settings::getInstance().open(save());
  const int saved = engine::Settings::getInstance().getIntegerForKey("save_back_ground_time_key");
  engine::Settings::getInstance().close();
  // The start time plus 1 s of waiting plus the 100 s step is 1700000101; a second either way
  // allows for rounding and extra frames.
  EXPECT_GE(saved, 1700000100);
  EXPECT_LE(saved, 1700000102);
}

// The heroine walks to random spots: a seed fixes where, so two runs from the
// same save, clock and seed draw the same frames.
TEST_F(ZarnetHostTest, TheSameSeedPlaysTheSameFrames) {
  auto play = [&](const std::string& name, const std::string& seed) {
    const std::string saveFile = dir_.file(name + ".db"), first = dir_.file(name + "-1.png"),
                      second = dir_.file(name + "-2.png"), file = dir_.file(name + ".txt");
    EXPECT_EQ(zarnet({"save-set", "--save", saveFile, "is_not_first_now_key", "bool", "true"}).code,
              0);
    std::ofstream(file) << "wait 4\nshot " << first << "\nwait 4\nshot " << second << "\n";
    Outcome run = zarnet({"--headless", "--script", file, "--save", saveFile, "--no-jvm", "--now",
                          "1700000000", "--seed", seed});
    EXPECT_EQ(run.code, 0) << run.err;
    return slurp(first) + slurp(second);
  };
  const std::string once = play("a", "7");
  EXPECT_TRUE(once == play("b", "7")) << "the same seed drew different frames";
  EXPECT_FALSE(once == play("c", "8")) << "another seed walked the same way";
}

TEST_F(ZarnetHostTest, TheFlagUrlReachesTheGame) {
  testing_support::LoopbackHttpServer server;
  // Both runs use the same save. The second must replace the stored true with false, so a value
  // left from the first run cannot pass for it.
  for (const auto& [path, expected] : {std::pair{"/ok", "true"}, std::pair{"/off", "false"}}) {
    SCOPED_TRACE(path);
    Outcome run = script("wait 1\n", {"--flag-url", server.url(path)});
    ASSERT_EQ(run.code, 0) << run.err;
    Outcome dump = zarnet({"save-dump", "--save", save()});
    EXPECT_NE(dump.out.find(std::string("is_visible_movie_ad_key\tbool\t") + expected + "\n"),
              std::string::npos)
        << dump.out;
  }
  // One request for each game run; the save-dump runs in between make none.
  EXPECT_EQ(server.requestCount(), 2);
}

}  // namespace

namespace {

TEST_F(ZarnetHostTest, RunsWithTheJavaLayerWhenTheJarIsBuilt) {
  if (!fs::exists(std::string(ZARNET_BINARY_DIR) + "/java/zarnet-desktop.jar")) {
    GTEST_SKIP() << "no desktop jar";
  }
  // The arguments are spelled out because the script helper always adds --no-jvm.
  const std::string file = dir_.file("script.txt");
  std::ofstream(file) << "wait 1\n";
  Outcome run = zarnet({"--headless", "--script", file, "--save", save()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err.find("without the Java layer"), std::string::npos) << run.err;
  // The Java layer's own log line, formatted without java.util.Formatter.
  EXPECT_NE(run.err.find("[platform] notification 1 cancelled (none pending)\n"), std::string::npos)
      << run.err;
}

}  // namespace
