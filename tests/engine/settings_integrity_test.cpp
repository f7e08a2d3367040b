// Damaged saves: every file either opens whole or is moved aside exactly as
// found, journal included.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/log.h"
#include "engine/settings.h"
#include "tests/support/save_file.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::Settings;
namespace fs = std::filesystem;

using testing_support::integrityOf;
using testing_support::readFile;
using testing_support::writeFile;

// The keys a game in progress holds.
void fillLikeAGame(Settings& s) {
  // Together these calls write 98 keys of all three kinds, string, bool and integer. The
  // truncation test needs the resulting file to be larger than 8192 bytes.
  for (int id = 1; id <= 14; ++id) {
    s.setStringForKey(("action_count_key_" + std::to_string(id)).c_str(), std::to_string(id * 7));
    s.setStringForKey(("action_rank_key_" + std::to_string(id)).c_str(), "2");
  }
  for (int id = 1; id <= 50; ++id) {
    s.setBoolForKey(("is_get_achievement_key_" + std::to_string(id)).c_str(), id % 3 == 0);
  }
  for (int id = 1; id <= 15; ++id) {
    s.setBoolForKey(("is_went_play_spot_key_" + std::to_string(id)).c_str(), true);
  }
  s.setStringForKey("current_money_key", "50000");
  s.setStringForKey("total_money_key", "987654321");
  s.setStringForKey("hero_level_key", "42");
  s.setIntegerForKey("save_back_ground_time_key", 1700000000);
  s.setBoolForKey("is_not_first_now_key", true);
}

// Lists the files in dir that were moved aside, known by ".corrupt-" in their names. Without a
// suffix only databases count, so a database and its journal give one result; with "-wal", a name
// like x.corrupt-1-wal is found and x.corrupt-1 is not.
std::vector<fs::path> asideFiles(const fs::path& dir, const std::string& suffix = "") {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".corrupt-") == std::string::npos) continue;
    const bool isSide = name.size() > 4 && (name.ends_with("-wal") || name.ends_with("-shm") ||
                                            name.ends_with("-journal"));
    if (suffix.empty() ? !isSide : name.ends_with(suffix)) found.push_back(e.path());
  }
  return found;
}

class SettingsIntegrityTest : public ::testing::Test {
 protected:
  // There is no matching open in a SetUp: tests put their own file in place first and open the
  // store on it themselves.
  void TearDown() override { store().close(); }
  Settings& store() { return Settings::getInstance(); }
  std::string save() const { return dir_.file("save.db"); }

  // A cleanly closed save of a game in progress, as bytes.
  std::string cleanSave() {
    EXPECT_TRUE(store().open(save()));
    fillLikeAGame(store());
    // Closing moves what is still in the -wal into the main file, so the bytes read next are the
    // whole save.
    store().close();
    std::string bytes = readFile(save());
    // Leaves the path free for the damaged copy a test writes there.
    fs::remove(save());
    return bytes;
  }

  // Opens bytes as the save; checks the outcome is whole or moved aside intact.
  void expectWholeOrMovedAside(const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    // A directory of its own for each call keeps the files moved aside by earlier calls out of the
    // count below.
    testing_support::TempDir dir;
    const std::string p = dir.file("save.db");
    writeFile(p, bytes);
    // The result is not checked, as keeping the file and replacing it are both allowed; the
    // directory shows later which one happened.
    store().open(p);
    // Taken before the write below, so it holds only rows that came from the file.
    const std::vector<Settings::Entry> seen = store().dump();
    // Whichever way the open went, the store has to accept a write and leave a sound file behind.
    store().setBoolForKey("written_after_open", true);
    store().close();
    const auto aside = asideFiles(dir.path());
    if (aside.empty()) {
      EXPECT_EQ(integrityOf(p), "ok") << "a damaged file was kept";
      // Up to 4096 bytes, a kept file may hold no rows, as the empty file does. Anything larger
      // that stays in place must give some.
      EXPECT_FALSE(seen.empty() && bytes.size() > 4096) << "a whole store read as empty";
    } else {
      ASSERT_EQ(aside.size(), 1u);
      // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files.
      EXPECT_TRUE(readFile(aside[0].string()) == bytes) << "moved aside changed";
      EXPECT_TRUE(seen.empty()) << "rows of a rejected file were used";
      EXPECT_TRUE(asideFiles(dir.path(), "-wal").empty() && asideFiles(dir.path(), "-shm").empty())
          << "side files the bad file never had went aside with it";
    }
    EXPECT_EQ(integrityOf(p), "ok");
  }

  testing_support::TempDir dir_;
};

TEST_F(SettingsIntegrityTest, TruncatedGarbageAndHeaderDamageOpenWholeOrMoveAside) {
  const std::string good = cleanSave();
  ASSERT_GT(good.size(), 8192u);
  // A fixed seed, so a failing case comes back on the next run.
  std::mt19937 rng(16);
  expectWholeOrMovedAside(good, "untouched");
  expectWholeOrMovedAside("", "empty file");
  for (int i = 0; i < 20; ++i) {
    // From 1 to one byte short of the whole: the empty and the untouched file are the two cases
    // above.
    const std::size_t length = std::uniform_int_distribution<std::size_t>(1, good.size() - 1)(rng);
    expectWholeOrMovedAside(good.substr(0, length), "truncated to " + std::to_string(length));
  }
  std::string garbage(good.size(), '\0');
  for (char& c : garbage) c = static_cast<char>(rng());
  expectWholeOrMovedAside(garbage, "garbage");
  // Bytes 44-47: the schema format; 9 is a format no SQLite reads.
  std::string format = good;
  // The field is big-endian, so its last byte alone turns the value into 9.
  format[47] = 9;
  expectWholeOrMovedAside(format, "unsupported schema format");
}

// Byte 18: a write format newer than ours. The game is readable, so the
// player keeps it, read-only, and the log says what refused the write.
TEST_F(SettingsIntegrityTest, ANewerWriteFormatKeepsTheGameReadOnlyAndSaysWhy) {
  std::string bytes = cleanSave();
  bytes[18] = 3;
  writeFile(save(), bytes);
  std::vector<std::string> lines;
  // Installed before the open, so lines from both the open and the refused commit are collected.
  engine::setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); });
  store().open(save());
  EXPECT_EQ(store().getStringForKey("current_money_key"), "50000");
  {
    // The write is refused when the group closes, which makes that refusal the last line logged.
    Settings::Group group;
    store().setStringForKey("current_money_key", "60000");
  }
  // The sink refers to a local vector, so it is taken out before the test returns.
  engine::setLogSink(nullptr);
  EXPECT_EQ(store().saveProblem(), Settings::SaveProblem::READ_ONLY);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("readonly"), std::string::npos) << lines.back();
  store().close();
  // Compared after the close, so a change made while closing would show too.
  EXPECT_TRUE(readFile(save()) == bytes) << "the file was changed";
}

TEST_F(SettingsIntegrityTest, RandomByteFlipsOpenWholeOrMoveAside) {
  const std::string good = cleanSave();
  std::mt19937 rng(1616);
  for (int i = 0; i < 300; ++i) {
    std::string bytes = good;
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng);
    // Flips exactly one bit: with bit 1 chosen, a byte of 65 becomes 67.
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
    expectWholeOrMovedAside(bytes, "flip at " + std::to_string(at));
    // A failed ASSERT returns only from the helper, so the loop has to stop itself.
    if (HasFatalFailure()) return;
  }
}

TEST_F(SettingsIntegrityTest, ABadStoreIsMovedAsideWithItsWalAsFound) {
  // A regular store comes first, so the child adds its table to a real save that already uses a
  // -wal.
  ASSERT_TRUE(store().open(save()));
  fillLikeAGame(store());
  // Closed before the fork, because an SQLite connection must not be carried into a child process.
  store().close();
  // A program killed with its last commit (a table of something else, so not
  // our store) still in the -wal.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    // Automatic checkpoints are switched off, so the new table is committed to the -wal and not
    // copied into the database.
    if (sqlite3_open(save().c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; CREATE TABLE scores (points INT)", nullptr,
                     nullptr, nullptr) != SQLITE_OK) {
      // Leaves without running the test program's exit handlers in the child. The code shows up in
      // the status if the SQL failed.
      _exit(3);
    }
    // Dying without a close keeps the -wal: a normal close of the last connection would merge it
    // and delete it.
    raise(SIGKILL);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // True only if the child got as far as killing itself; both _exit paths fail here and print the
  // status.
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  ASSERT_TRUE(fs::exists(save() + "-wal"));
  // Both files are copied before the store sees them, since opening a database with a -wal can
  // change either one.
  const std::string db = readFile(save());
  const std::string wal = readFile(save() + "-wal");
  ASSERT_GT(wal.size(), 0u);

  // The open still succeeds: the foreign database goes aside and an empty store takes its place.
  EXPECT_TRUE(store().open(save()));
  EXPECT_TRUE(store().dump().empty());
  store().close();
  const auto asideDb = asideFiles(dir_.path());
  const auto asideWal = asideFiles(dir_.path(), "-wal");
  ASSERT_EQ(asideDb.size(), 1u);
  ASSERT_EQ(asideWal.size(), 1u);
  EXPECT_TRUE(readFile(asideDb[0].string()) == db);
  EXPECT_TRUE(readFile(asideWal[0].string()) == wal) << "the journal was checkpointed or changed";
  // SQLite looks for a journal under the database's name plus "-wal", so the pair has to keep
  // matching names for its last commit to be readable.
  EXPECT_EQ(asideWal[0].string(), asideDb[0].string() + "-wal");
}

TEST_F(SettingsIntegrityTest, NewStoresRefuseNullKeys) {
  ASSERT_TRUE(store().open(save()));
  store().setBoolForKey("k", true);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(save().c_str(), &db), SQLITE_OK);
  // Sent over a separate connection, past the Settings class, so it is the table itself that
  // refuses the row.
  EXPECT_NE(
      sqlite3_exec(db, "INSERT INTO settings VALUES (NULL, 0, 'true')", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
}

// An older store may hold rows the game never writes: they are left alone.
// A key stored as bytes is not the text key of the same spelling: a write of
// the text key must win over it for good.
TEST_F(SettingsIntegrityTest, AKeyStoredAsBytesNeverHidesTheGamesOwnRow) {
  // X'6B' is a blob holding the single byte of the letter k. SQLite never treats a blob as equal
  // to a text value, so the text key "k" gets a row of its own.
  testing_support::execSql(save(), std::string(testing_support::kOlderSettingsTable) +
                                       "INSERT INTO settings VALUES (X'6B', 1, '5')");
  ASSERT_TRUE(store().open(save()));
  store().setIntegerForKey("k", 6);
  store().close();
  // Opened again so that 6 has to come from the file, where both rows now exist, and not from what
  // the store held in memory.
  ASSERT_TRUE(store().open(save()));
  EXPECT_EQ(store().getIntegerForKey("k"), 6);
  EXPECT_TRUE(asideFiles(dir_.path()).empty());
}

TEST_F(SettingsIntegrityTest, RowsTheGameCannotNameAreKeptAndIgnored) {
  // Three rows: one without a key, one of a type the store does not know, and one ordinary
  // integer. Only the last appears in dump().
  testing_support::execSql(save(), std::string(testing_support::kOlderSettingsTable) +
                                       "INSERT INTO settings VALUES (NULL, 0, 'true'), "
                                       "('odd', 7, 'x'), ('ok', 1, '5')");
  ASSERT_TRUE(store().open(save()));
  sqlite3* db = nullptr;
  ASSERT_EQ(store().dump().size(), 1u);
  EXPECT_EQ(store().getIntegerForKey("ok"), 5);
  // This write has to replace the row of "ok" and leave the two ignored ones where they are.
  store().setIntegerForKey("ok", 6);
  store().close();
  ASSERT_TRUE(asideFiles(dir_.path()).empty());
  ASSERT_EQ(sqlite3_open(save().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM settings", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  // Still three: the ignored rows survived, and "ok" was updated without gaining a second row.
  EXPECT_EQ(sqlite3_column_int(s, 0), 3);
  // Finalized first, because sqlite3_close refuses to close a connection that still has a
  // statement.
  sqlite3_finalize(s);
  sqlite3_close(db);
}

}  // namespace
