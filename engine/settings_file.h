// The SQLite file behind the settings store: checking a file without writing
// to it, opening it for reading or writing, and committing a batch of rows.
// Not thread-safe; the store serialises every call.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine::settings_file {

enum class Check { OK, ABSENT, BAD, UNREADABLE };

// Full integrity check and schema check of the file at path on a read-only
// connection, so the file and its -wal stay as they are. why: the reason for
// BAD or UNREADABLE.
Check check(const std::string& path, std::string& why);

// "file:" URI of a path, with an optional query ("immutable=1").
std::string fileUri(const std::string& path, const char* query);

struct Row {
  std::string key;
  int kind;
  std::string value;
};

// A row as the file holds it, whatever it holds (save-dump).
struct RawRow {
  std::optional<std::string> key, value;
  std::optional<long long> kind;        // an integer kind
  std::optional<std::string> kindText;  // a kind of another type
};
// Every row of the settings table, read-only and without repairing anything.
// SQLite code; why tells what went wrong.
int readRawRows(const std::string& path, std::vector<RawRow>& rows, std::string& why);

struct Change {
  const std::string* key;
  int kind;
  const std::string* value;  // nullptr: remove the key
};

// Checkpoints the WAL into the file on a thread of its own, with its own
// connection: the fsyncs of a checkpoint never hold up a commit.
class Checkpointer {
 public:
  ~Checkpointer() { stop(); }
  void start(const std::string& path);
  void stop();
  void request();  // never waits

 private:
  void run(std::string path);
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false;
  bool stopping_ = false;
};

class Connection {
 public:
  Connection() = default;
  ~Connection() { close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Read-write, creating the file when create is set; falls back to nothing
  // (returns the SQLite code) when the file cannot be written.
  int openWritable(const std::string& path, bool create);
  // Read-only; an immutable view when not even the -shm can be made and the
  // -wal is empty.
  int openReadOnly(const std::string& path);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  bool isWritable() const { return db_ && writable_; }
  bool isImmutableView() const { return db_ && immutable_; }

  // Rows with a key and a kind the store writes; SQLite code.
  int load(std::vector<Row>& rows);
  // Changes another connection committed since the last call.
  bool changedElsewhere();
  // All changes in one transaction; SQLite code (SQLITE_OK when committed).
  int commit(const std::vector<Change>& changes);
  const char* lastError() const;  // why the last commit failed

 private:
  friend int readRawRows(const std::string&, std::vector<RawRow>&, std::string&);
  int prepareWrites();
  int exec(const char* sql);
  int step(sqlite3_stmt*& statement, const char* sql);
  static int onWalCommit(void* self, sqlite3* db, const char* name, int pages);
  Checkpointer checkpointer_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* version_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  long long dataVersion_ = -1;
  std::string error_;  // of the last commit that failed
  bool writable_ = false;
  bool immutable_ = false;
};

}  // namespace engine::settings_file
