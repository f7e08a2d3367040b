/*
 * Reads and changes a save file with plain file streams and its own SQLite connections, apart from
 * the store under test. inFile and integrityOf both go through openOutside, run one query and
 * close the connection again. Each call opens the file anew, so it sees what is on disk at that
 * moment.
 */
#include "tests/support/save_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace testing_support {

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void execSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // Creates the file if it is missing. Naming the "unix" VFS bypasses whichever one is the process
  // default. A failed ASSERT leaves only this function, so the calling test goes on.
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix"),
            SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

sqlite3* openOutside(const std::string& path) {
  // The immutable form, tried second, takes no locks and ignores any -wal file, so it can miss
  // changes that are not yet in the main file.
  for (const char* uri : {"file:%s?mode=ro", "file:%s?immutable=1"}) {
    sqlite3* db = nullptr;
    char name[1024];
    std::snprintf(name, sizeof name, uri, path.c_str());
    // SQLite opens lazily, so the count forces a real read and catches a file that is not a
    // database. The caller must close the returned connection.
    if (sqlite3_open_v2(name, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, "unix") == SQLITE_OK &&
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) ==
            SQLITE_OK) {
      return db;
    }
    // A failed open usually still leaves a handle to release.
    sqlite3_close(db);
  }
  return nullptr;
}

// No value can mean an unreadable file as well as an absent key.
std::optional<std::string> inFile(const std::string& path, const char* key) {
  sqlite3* db = openOutside(path);
  std::optional<std::string> value;
  if (db) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &s, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
      if (sqlite3_step(s) == SQLITE_ROW) {
        value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      }
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return value;
}

std::string integrityOf(const std::string& path) {
  std::string result = "cannot open";
  if (sqlite3* db = openOutside(path)) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      // Only the first row is kept, so a damaged file gives its first reported problem.
      result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
  return result;
}

}  // namespace testing_support
