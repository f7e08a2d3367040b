/*
 * Exercises the key/value store against real SQLite files in a temporary folder: round trips,
 * damaged files, a killed process, threads and a second connection. The tests share the one
 * process-wide Settings instance, so each starts with the in-memory store left by the close of the
 * one before. A test that needs a file calls open, and those that check persistence close and open
 * the same path again, so that values come from disk. Damaged files are then looked for under
 * their new names in the same folder, and their bytes compared.
 */
#include "engine/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/log.h"
#include "tests/support/save_file.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::Settings;
namespace fs = std::filesystem;

using testing_support::execSql;
using testing_support::readFile;
using testing_support::writeFile;

// Looks only at the folder's top level. Directory iteration has no fixed order, so the paths are
// sorted to give callers a stable first entry.
std::vector<fs::path> asideFiles(const testing_support::TempDir& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) {
      found.push_back(e.path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

class SettingsTest : public ::testing::Test {
 protected:
  // Runs before dir_ is destroyed, so the save file is closed before its folder goes. The sink is
  // cleared too, because a test stopped by a failed ASSERT could leave one that refers to its dead
  // locals.
  void TearDown() override {
    engine::setLogSink(nullptr);
    store().close();
  }
  Settings& store() { return Settings::getInstance(); }
  std::string path() const { return dir_.file("save.db"); }
  testing_support::TempDir dir_;
};

TEST_F(SettingsTest, ValuesSurviveReopenAndReadDefaultsWhenAbsentOrOfAnotherKind) {
  ASSERT_TRUE(store().open(path()));
  store().setBoolForKey("b", true);
  // The lowest 32-bit int is written as a subtraction because 2147483648 does not fit in an int,
  // so negating it would not be an int expression.
  store().setIntegerForKey("i", -2147483647 - 1);
  store().setIntegerForKey("j", 2147483647);
  // Twenty digits, too large for a signed 64-bit integer: the text comes back exact only if it is
  // never turned into a number.
  store().setStringForKey("s", "18446744073709551615");
  store().setStringForKey("empty", "");
  // The explicit length 3 keeps the zero byte and the 'b'; built from the bare literal, the string
  // would end after "a".
  const std::string withNul("a\0b", 3);  // a string is every byte it holds
  store().setStringForKey("nul", withNul);
  store().close();
  EXPECT_FALSE(store().hasKey("b")) << "after close the store is a fresh memory one";

  ASSERT_TRUE(store().open(path()));
  EXPECT_TRUE(store().getBoolForKey("b"));
  EXPECT_EQ(store().getIntegerForKey("i"), -2147483647 - 1);
  EXPECT_EQ(store().getIntegerForKey("j"), 2147483647);
  EXPECT_EQ(store().getStringForKey("s"), "18446744073709551615");
  EXPECT_EQ(store().getStringForKey("empty", "dflt"), "") << "an empty string is a value";
  EXPECT_EQ(store().getStringForKey("nul"), withNul);

  EXPECT_FALSE(store().getBoolForKey("absent"));
  EXPECT_TRUE(store().getBoolForKey("absent", true));
  EXPECT_EQ(store().getIntegerForKey("absent", 7), 7);
  EXPECT_EQ(store().getStringForKey("absent", "x"), "x");

  // Another kind reads the caller's default, never a conversion.
  EXPECT_EQ(store().getIntegerForKey("b", 5), 5);
  // Each default here differs from what a conversion would give: "i" as text would be its digits,
  // not "d".
  EXPECT_EQ(store().getStringForKey("i", "d"), "d");
  EXPECT_TRUE(store().getBoolForKey("s", true));

  // Overwriting changes the kind.
  store().setIntegerForKey("b", 3);
  EXPECT_EQ(store().getIntegerForKey("b"), 3);
  // "b" last held true as a bool, so reading the default false shows that the integer replaced
  // that entry instead of sitting beside it.
  EXPECT_FALSE(store().getBoolForKey("b"));
  store().removeKey("b");
  EXPECT_FALSE(store().hasKey("b"));
}

TEST_F(SettingsTest, KeysAndValuesAreDataNeverSql) {
  ASSERT_TRUE(store().open(path()));
  // Pasted into a quoted SQL literal, this key would close it and drop the table. The "a%s%d" key
  // below does the same job for printf-style formatting.
  const std::string nasty = "x'); DROP TABLE settings; --";
  const std::string text = "\"quoted\" 'single' ; \xE5\x88\x9D\xE5\x9B\x9E \n tab\t";
  store().setStringForKey(nasty.c_str(), text);
  store().setBoolForKey("a%s%d", true);
  EXPECT_EQ(store().getStringForKey(nasty.c_str()), text);
  EXPECT_TRUE(store().getBoolForKey("a%s%d"));
  store().close();
  ASSERT_TRUE(store().open(path()));
  EXPECT_EQ(store().getStringForKey(nasty.c_str()), text);
}

TEST_F(SettingsTest, DumpIsSortedByKeyWithKinds) {
  // Inserted as zeta, alpha, mid, so insertion order cannot pass for key order. No file is opened:
  // dump works on the memory store as well.
  store().setStringForKey("zeta", "z");
  store().setBoolForKey("alpha", false);
  store().setIntegerForKey("mid", 42);
  auto entries = store().dump();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "alpha");
  EXPECT_EQ(entries[0].kind, Settings::Kind::BOOL);
  EXPECT_EQ(entries[0].value, "false");
  EXPECT_EQ(entries[1].key, "mid");
  EXPECT_EQ(entries[1].value, "42");
  EXPECT_STREQ(engine::settingsKindName(entries[1].kind), "int");
  EXPECT_EQ(entries[2].key, "zeta");
  EXPECT_STREQ(engine::settingsKindName(entries[2].kind), "string");
}

TEST_F(SettingsTest, WorksInMemoryBeforeOpenAndLeavesNoFileBehindOnClose) {
  store().setIntegerForKey("early", 1);
  EXPECT_EQ(store().getIntegerForKey("early"), 1);
  EXPECT_EQ(store().path(), "");
  ASSERT_TRUE(store().open(path()));
  EXPECT_EQ(store().path(), path());
  EXPECT_FALSE(store().hasKey("early")) << "memory values are not copied into a save";
  store().setIntegerForKey("saved", 2);
  store().close();
  EXPECT_EQ(store().path(), "");
  // After close this goes to a new memory store, which the next open discards. Finding "later" in
  // the file would mean that close had left the old connection in use.
  store().setIntegerForKey("later", 3);  // must not reach the file
  ASSERT_TRUE(store().open(path()));
  EXPECT_EQ(store().getIntegerForKey("saved"), 2);
  EXPECT_FALSE(store().hasKey("later"));
}

TEST_F(SettingsTest, OpenCreatesMissingFolders) {
  const std::string nested = dir_.file("a/b/save.db");
  ASSERT_TRUE(store().open(nested));
  store().setBoolForKey("k", true);
  EXPECT_TRUE(fs::exists(nested));
}

// Files that are not a readable store: each is moved aside intact and the
// game starts empty.
TEST_F(SettingsTest, UnreadableFilesAreMovedAsideAndAFreshStoreStarts) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"garbage", [](const std::string& p) { writeFile(p, std::string(3000, 'G')); }},
      {"text header only", [](const std::string& p) { writeFile(p, "SQLite format 3"); }},
      {"truncated",
       [this](const std::string& p) {
         // The store itself builds a valid file first: 400 values of 200 bytes are 80,000 bytes,
         // well over the 16,384 checked below. Cutting it in half keeps the SQLite header but
         // loses later pages, so a check of the header alone would accept it.
         ASSERT_TRUE(store().open(p));
         for (int i = 0; i < 400; ++i) {
           store().setStringForKey(("key_" + std::to_string(i)).c_str(), std::string(200, 'v'));
         }
         store().close();
         ASSERT_GT(fs::file_size(p), 16384u);
         fs::resize_file(p, fs::file_size(p) / 2);
       }},
      {"other table",
       [](const std::string& p) { execSql(p, "CREATE TABLE scores (name TEXT, points INT)"); }},
      {"wrong columns",
       [](const std::string& p) {
         // The table has the expected name but columns k and v, where the store's own table has
         // key, kind and value; a check of the table name alone would let it through.
         execSql(p,
                 "CREATE TABLE settings (k TEXT PRIMARY KEY, v TEXT); INSERT INTO settings "
                 "VALUES ('a', 'b')");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so asideFiles cannot pick up a file moved by an earlier one.
    testing_support::TempDir dir;
    const std::string p = dir.file("save.db");
    c.make(p);
    // What the aside must hold: the bad file as it was.
    const std::string before = readFile(p);
    std::vector<std::string> lines;
    // Installed after make, because the truncated case uses the store itself and only lines from
    // the open under test should count. It holds lines by reference, so it is removed before lines
    // goes out of scope.
    engine::setLogSink([&](const std::string& tag, const std::string& line) {
      if (tag == "SETTINGS") lines.push_back(line);
    });
    EXPECT_TRUE(store().open(p));
    engine::setLogSink(nullptr);
    EXPECT_TRUE(store().dump().empty());
    store().setBoolForKey("fresh", true);
    EXPECT_TRUE(store().getBoolForKey("fresh"));
    store().close();

    auto aside = asideFiles(dir);
    ASSERT_FALSE(aside.empty());
    // Compared inside EXPECT_TRUE so that a mismatch does not print both files, which may be many
    // kilobytes of binary.
    EXPECT_TRUE(readFile(aside[0].string()) == before) << "the bad file changed on its way aside";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(p), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(aside[0].string()), std::string::npos) << lines[0];
  }
}

TEST_F(SettingsTest, ASecondBadFileInTheSameSecondDoesNotOverwriteTheFirst) {
  writeFile(path(), "first bad file, long enough to be no database at all.......");
  ASSERT_TRUE(store().open(path()));
  store().close();
  // The first open left a fresh store at this path; writing over it gives the second open another
  // bad file to move, most likely within the same second.
  writeFile(path(), "second bad file, also no database at all...................");
  ASSERT_TRUE(store().open(path()));
  store().close();
  auto aside = asideFiles(dir_);
  // The same second or not, both survive.
  std::vector<std::string> contents;
  for (const auto& a : aside) contents.push_back(readFile(a.string()));
  EXPECT_NE(std::find(contents.begin(), contents.end(),
                      "first bad file, long enough to be no database at all......."),
            contents.end());
  EXPECT_NE(std::find(contents.begin(), contents.end(),
                      "second bad file, also no database at all..................."),
            contents.end());
}

TEST_F(SettingsTest, AKilledProcessLosesNoCommittedWrite) {
  ASSERT_TRUE(store().open(path()));
  store().setIntegerForKey("before", 1);
  // Closed before the fork, so the child opens its own connection to the file; SQLite connections
  // must not be carried across a fork.
  store().close();

  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child must not return into the test runner, so each way out is _exit or the signal. Exit
  // codes 3 and 4 tell a failed open from a kill that did not happen.
  if (child == 0) {
    Settings& s = Settings::getInstance();
    if (!s.open(path())) _exit(3);
    for (int i = 0; i < 50; ++i) {
      std::string key = "n";  // appended: g++ 12 warns wrongly of overlap at "n" + string
      key += std::to_string(i);
      s.setIntegerForKey(key.c_str(), i);
    }
    s.setStringForKey("last", "written just before the kill");
    // SIGKILL cannot be caught, so no close or destructor runs: what the parent reads later was
    // already written by the set calls.
    raise(SIGKILL);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Without this check, a child that failed to open the file would look like lost writes. On Linux
  // its exit code 3 would print as status 768.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  ASSERT_TRUE(store().open(path()));
  EXPECT_EQ(store().getIntegerForKey("before"), 1);
  // The default -1 is never written, so a lost last entry cannot be mistaken for a stored value.
  EXPECT_EQ(store().getIntegerForKey("n49", -1), 49);
  EXPECT_EQ(store().getStringForKey("last"), "written just before the kill");
  EXPECT_TRUE(asideFiles(dir_).empty());
}

TEST_F(SettingsTest, WritesFromManyThreadsAllLand) {
  ASSERT_TRUE(store().open(path()));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value, since the loop changes it while threads run. It also keeps the keys
    // apart, t0_0 to t3_49, so each thread must read back exactly what it wrote, and 4 x 50 gives
    // the 200 entries counted after the joins.
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) {
        // Appended, not "t" + string: g++ 12 warns wrongly of overlap there.
        std::string key = "t";
        key += std::to_string(t);
        key += '_';
        key += std::to_string(i);
        Settings::getInstance().setIntegerForKey(key.c_str(), i);
        EXPECT_EQ(Settings::getInstance().getIntegerForKey(key.c_str(), -1), i);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(store().dump().size(), 200u);
}

TEST_F(SettingsTest, SeesWritesOfAnotherConnectionWhileOpen) {
  ASSERT_TRUE(store().open(path()));
  store().setIntegerForKey("mine", 1);
  // The row is added behind the open store's back, so the read below finds it only if it goes to
  // the database and not to a copy made at open. Kind 1 with the text '5' reads as the integer 5.
  execSql(path(), "INSERT INTO settings (key, kind, value) VALUES ('theirs', 1, '5')");
  EXPECT_EQ(store().getIntegerForKey("theirs"), 5);
  EXPECT_EQ(store().getIntegerForKey("mine"), 1);
}

TEST_F(SettingsTest, DefaultSavePathFollowsXdgAndCreatesTheFolder) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied at once, because later setenv calls may invalidate the pointers getenv returned.
  std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  setenv("XDG_DATA_HOME", dir_.file("xdg").c_str(), 1);
  EXPECT_EQ(engine::defaultSavePath(), dir_.file("xdg") + "/zarnet/save.db");
  EXPECT_TRUE(fs::is_directory(dir_.file("xdg/zarnet")));

  // A relative XDG value is ignored, as the base-directory rules say.
  setenv("XDG_DATA_HOME", "relative/dir", 1);
  // HOME points into the temporary folder before the fallback is tried, so the folders it creates
  // do not land in the real home.
  setenv("HOME", dir_.file("home").c_str(), 1);
  EXPECT_EQ(engine::defaultSavePath(), dir_.file("home") + "/.local/share/zarnet/save.db");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(engine::defaultSavePath(), dir_.file("home") + "/.local/share/zarnet/save.db");
  EXPECT_TRUE(fs::is_directory(dir_.file("home/.local/share/zarnet")));

  // Tests the pointer, not the saved text: a variable that was unset must be unset again, not left
  // as an empty string.
  if (oldXdg) {
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
