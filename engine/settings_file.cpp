#include "engine/settings_file.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine::settings_file {

namespace {

// Another process holding the lock costs a frame at most this long; the write
// then waits in memory for the next commit.
constexpr int kBusyTimeoutMs = 4;
// A small WAL, checkpointed often, cannot fill a nearly full disk. The
// checkpoints run on the checkpointer's thread.
constexpr int kCheckpointPages = 32;
// Commits faster than the thread can checkpoint: this one then checkpoints itself.
constexpr int kWalPageLimit = 64;
// In WAL mode, NORMAL leaves out the disk sync at each commit: a power cut may lose the latest
// commits but does not damage the file. The limit cuts a leftover log back to 256 KiB.
constexpr const char* kJournalPragmas =
    "PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=262144";
// The columns must agree with the list examine() compares against, or the store's own files would
// be judged bad.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "value TEXT NOT NULL)";

// SQLite's memory comes from free lists per size class that keep every block
// they are given back, so once the game has made a commit of each kind, the
// next ones take no heap memory (this system's SQLite is built without a
// lookaside, which would do that per connection). Blocks are never returned
// to the heap: the lists hold at most what SQLite once used at the same time.
class SqlitePools {
 public:
  SqlitePools() {
    static const sqlite3_mem_methods methods = {&allocate, &release, &resize,   &sizeOf,
                                                &roundUp,  &init,    &shutdown, nullptr};
    // Refused (and the heap kept) when SQLite was started before us.
    sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
  }

 private:
  // Sizes grow by half a step at a time up to 64 KiB; a database page with
  // its cache header fits the 6 KiB class. Larger blocks go to the heap.
  static constexpr std::size_t kClasses[] = {
      16,   24,   32,   48,   64,   96,   128,   192,   256,   384,   512,   768,  1024,
      1536, 2048, 3072, 4096, 6144, 8192, 12288, 16384, 24576, 32768, 49152, 65536};
  static constexpr int kCount = static_cast<int>(sizeof kClasses / sizeof kClasses[0]);
  struct alignas(16) Header {
    std::size_t size;  // what the block holds
    int kind;          // its class; kCount: from the heap
  };
  struct Free {
    Free* next;
  };
  static std::mutex& lock() {
    static std::mutex m;
    return m;
  }
  static Free* lists[kCount];

  static int classOf(std::size_t n) {
    for (int i = 0; i < kCount; ++i) {
      if (n <= kClasses[i]) return i;
    }
    return kCount;
  }
  static Header* headerOf(void* p) { return static_cast<Header*>(p) - 1; }
  static void* allocate(int bytes) {
    const std::size_t n = bytes > 0 ? static_cast<std::size_t>(bytes) : 1;
    const int kind = classOf(n);
    Header* h = nullptr;
    if (kind < kCount) {
      std::lock_guard<std::mutex> guard(lock());
      if (Free* f = lists[kind]) {
        lists[kind] = f->next;
        h = reinterpret_cast<Header*>(f);
      }
    }
    if (!h) {
      const std::size_t size = kind < kCount ? kClasses[kind] : n;
      h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
      if (!h) return nullptr;
    }
    h->size = kind < kCount ? kClasses[kind] : n;
    h->kind = kind;
    return h + 1;
  }
  static void release(void* p) {
    if (!p) return;
    Header* h = headerOf(p);
    if (h->kind >= kCount) {
      std::free(h);
      return;
    }
    std::lock_guard<std::mutex> guard(lock());
    Free* f = reinterpret_cast<Free*>(h);
    f->next = lists[h->kind];
    lists[h->kind] = f;
  }
  static void* resize(void* p, int bytes) {
    if (!p) return allocate(bytes);
    const std::size_t have = headerOf(p)->size;
    if (bytes > 0 && static_cast<std::size_t>(bytes) <= have) return p;
    void* q = allocate(bytes);
    if (!q) return nullptr;
    std::memcpy(q, p, have);
    release(p);
    return q;
  }
  static int sizeOf(void* p) { return p ? static_cast<int>(headerOf(p)->size) : 0; }
  static int roundUp(int bytes) {
    const std::size_t n = bytes > 0 ? static_cast<std::size_t>(bytes) : 1;
    const int kind = classOf(n);
    return kind < kCount ? static_cast<int>(kClasses[kind]) : static_cast<int>((n + 7) & ~7u);
  }
  static int init(void*) { return SQLITE_OK; }
  static void shutdown(void*) {}
};

SqlitePools::Free* SqlitePools::lists[SqlitePools::kCount] = {};
// Before anything opens a database: SQLite takes its allocator only then.
const SqlitePools gSqlitePools;

// Codes that say the file could not be read now, not that it is bad.
bool isTransient(int rc) {
  // The answer decides the file's fate: a transient code leads to UNREADABLE, which leaves the
  // file in place, any other to BAD, which may get it moved aside. A short read counts as bad
  // because the file ends before its content does.
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY:
      return true;
    case SQLITE_IOERR:
      return rc != SQLITE_IOERR_SHORT_READ;
    default:
      return false;
  }
}

// The text is fetched before its byte count, so that the count is for the UTF-8 form. The explicit
// length keeps embedded zero bytes, and NULL gives an empty string.
std::string text(sqlite3_stmt* s, int column) {
  const unsigned char* t = sqlite3_column_text(s, column);
  return std::string(t ? reinterpret_cast<const char*>(t) : "",
                     static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
}

// Runs a statement to its end; rows go to onRow. SQLite code.
template <class OnRow>
int query(sqlite3* db, const char* sql, OnRow onRow) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) onRow(s);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  // Also reached when the prepare failed; finalizing a null statement does nothing.
  sqlite3_finalize(s);
  return rc;
}

// Holds its own copy of the message, as SQLite's text does not outlive the connection.
struct Verdict {
  Check check;
  std::string why;
};

Verdict examine(sqlite3* db) {
  std::vector<std::string> problems;
  int rc = query(db, "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
    // A sound file gives the single row "ok". Keeping up to three rows is enough to tell one from
    // several without storing a long list.
    if (problems.size() < 3) problems.push_back(text(s, 0));
  });
  if (rc != SQLITE_OK) {
    return {isTransient(rc) ? Check::UNREADABLE : Check::BAD, sqlite3_errmsg(db)};
  }
  if (problems.size() != 1 || problems[0] != "ok") {
    return {Check::BAD, problems.empty() ? "integrity check gave nothing" : problems[0]};
  }
  // Nothing but our table (and its key index), with our columns.
  bool table = false, other = false;
  rc = query(db, "SELECT type, name FROM sqlite_schema", [&](sqlite3_stmt* s) {
    const std::string type = text(s, 0), name = text(s, 1);
    if (type == "table" && name == "settings") {
      // The PRIMARY KEY on a text column brings an index of its own, named
      // sqlite_autoindex_settings_1, which the prefix test lets through.
      table = true;
    } else if (name.rfind("sqlite_autoindex_settings", 0) != 0) {
      other = true;
    }
  });
  if (rc != SQLITE_OK)
    return {isTransient(rc) ? Check::UNREADABLE : Check::BAD, sqlite3_errmsg(db)};
  if (other) return {Check::BAD, "holds tables of something else"};
  // An empty database is a valid store: openWritable() adds the table.
  if (!table) return {Check::OK, ""};
  std::string columns;
  // Each column becomes "name:type:pk,", so key, the primary key, gives "key:TEXT:1," and the
  // joined string checks names, types and order at once.
  rc = query(db, "SELECT name, type, pk FROM pragma_table_info('settings')", [&](sqlite3_stmt* s) {
    columns += text(s, 0) + ":" + text(s, 1) + ":" + text(s, 2) + ",";
  });
  if (rc != SQLITE_OK)
    return {isTransient(rc) ? Check::UNREADABLE : Check::BAD, sqlite3_errmsg(db)};
  if (columns != "key:TEXT:1,kind:INTEGER:0,value:TEXT:0,") {
    return {Check::BAD, "the settings table has other columns"};
  }
  return {Check::OK, ""};
}

// An immutable view ignores the -wal: it is the whole store only when the
// -wal holds nothing.
bool walIsEmpty(const std::string& path) {
  struct stat st {};
  // A -wal that is not there counts as empty.
  return ::stat((path + "-wal").c_str(), &st) != 0 || st.st_size == 0;
}

}  // namespace

// Escapes each byte that could mean something in a URI; a raw '?' in a file name would start the
// parameters. "my save.db" with "immutable=1" becomes "file:my%20save.db?immutable=1".
std::string fileUri(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  if (query && query[0]) uri += std::string("?") + query;
  return uri;
}

Check check(const std::string& path, std::string& why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Check::ABSENT;
  if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return Check::UNREADABLE;
  }
  // Read-only: never checkpoints, so a -wal beside a bad file stays as found.
  for (const char* mode : {"", "immutable=1"}) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(fileUri(path, mode).c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    Verdict v;
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      v = examine(db);
    } else {
      v = {isTransient(rc) ? Check::UNREADABLE : Check::BAD, db ? sqlite3_errmsg(db) : "open"};
    }
    // A failed open can still leave a handle to release, and its message was copied just before.
    sqlite3_close_v2(db);
    // No -shm can be made (read-only folder, full disk): read the file as it stands.
    if (v.check == Check::UNREADABLE && mode[0] == '\0' && walIsEmpty(path)) continue;
    why = v.why;
    return v.check;
  }
  return Check::UNREADABLE;
}

// Unlike load(), this returns rows the game would skip: NULL keys or values and kinds that are not
// integers. On a failed open rows is left as it was.
int readRawRows(const std::string& path, std::vector<RawRow>& rows, std::string& why) {
  Connection c;
  int rc = c.openReadOnly(path);
  if (rc != SQLITE_OK) {
    why = sqlite3_errstr(rc);
    return rc;
  }
  auto optional = [](sqlite3_stmt* s, int column) -> std::optional<std::string> {
    // The type is asked first, since fetching a value may convert it and NULL must stay distinct
    // from an empty string.
    if (sqlite3_column_type(s, column) == SQLITE_NULL) return std::nullopt;
    const void* blob = sqlite3_column_blob(s, column);
    return std::string(static_cast<const char*>(blob ? blob : ""),
                       static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
  };
  rows.clear();
  rc = query(c.db_, "SELECT key, kind, value FROM settings ORDER BY key", [&](sqlite3_stmt* s) {
    RawRow row;
    row.key = optional(s, 0);
    row.value = optional(s, 2);
    if (sqlite3_column_type(s, 1) == SQLITE_INTEGER) {
      row.kind = sqlite3_column_int64(s, 1);
    } else {
      row.kindText = optional(s, 1);
    }
    rows.push_back(std::move(row));
  });
  if (rc != SQLITE_OK) why = sqlite3_errmsg(c.db_);
  return rc;
}

void Checkpointer::start(const std::string& path) {
  // Assigning to a std::thread that is still running ends the program, so the old one is joined
  // first. With no thread left, the flags need no lock.
  stop();
  stopping_ = false;
  requested_ = false;
  thread_ = std::thread([this, path] { run(path); });
}

void Checkpointer::stop() {
  if (!thread_.joinable()) return;
  {
    // Set under the mutex so that the thread cannot miss it between testing the flags and going to
    // sleep. The lock is released before join(), because run() must take it again to finish.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void Checkpointer::request() {
  {
    std::lock_guard lock(mutex_);
    // A flag, not a count: requests made while a checkpoint runs merge into one more round.
    requested_ = true;
  }
  wake_.notify_one();
}

// Opens its own connection at the first request and tries again at the next one if that fails. The
// flag is cleared before the work, so a request arriving meanwhile is not lost. The mutex is free
// while SQLite works, which keeps request(), called from a commit, from waiting on the disk.
void Checkpointer::run(std::string path) {
  sqlite3* db = nullptr;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    if (stopping_) break;
    requested_ = false;
    lock.unlock();
    if (!db && sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                               nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db);
      db = nullptr;
    }
    // Passive: takes no lock a commit would wait for.
    if (db) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
  lock.unlock();
  sqlite3_close_v2(db);
}

// SQLite calls this after each commit in WAL mode with the log's total pages: 10 does nothing, 40
// wakes the thread, 70 checkpoints here. The hook replaces SQLite's automatic checkpoints.
int Connection::onWalCommit(void* self, sqlite3* db, const char*, int pages) {
  if (pages >= kWalPageLimit) {
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  } else if (pages >= kCheckpointPages) {
    static_cast<Connection*>(self)->checkpointer_.request();
  }
  // An error returned here would surface from the COMMIT, although the data is already committed.
  return SQLITE_OK;
}

int Connection::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

// A statement kept prepared, so a commit parses nothing.
int Connection::step(sqlite3_stmt*& statement, const char* sql) {
  if (!statement) {
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_reset(statement);
  return rc;
}

int Connection::openWritable(const std::string& path, bool create) {
  close();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  // SQLite may quietly open a write-protected file read-only even when asked for writing, so this
  // has to be tested.
  if (rc == SQLITE_OK && sqlite3_db_readonly(db_, "main") == 1) rc = SQLITE_READONLY;
  if (rc != SQLITE_OK) {
    close();
    return rc;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // A busy file stays in the mode it has; the writes still work.
  exec("PRAGMA journal_mode=WAL");
  exec(kJournalPragmas);
  bool table = false;
  rc = query(db_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'settings'",
             [&](sqlite3_stmt*) { table = true; });
  if (rc == SQLITE_OK && !table) rc = exec(kCreateTable);
  // Locked: the table is made with the first commit.
  if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
    close();
    return rc;
  }
  writable_ = true;
  // The hook keeps this pointer, so the Connection must stay at its address while open.
  sqlite3_wal_hook(db_, &Connection::onWalCommit, this);
  checkpointer_.start(path);
  return SQLITE_OK;
}

int Connection::openReadOnly(const std::string& path) {
  close();
  int rc = SQLITE_CANTOPEN;
  immutable_ = false;
  for (const char* mode : {"", "immutable=1"}) {
    if (mode[0] && !walIsEmpty(path)) break;
    rc = sqlite3_open_v2(fileUri(path, mode).c_str(), &db_,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db_, 1);
      sqlite3_busy_timeout(db_, kBusyTimeoutMs);
      // Opening alone reads nothing; this query makes SQLite touch the file, so that failures show
      // here and the second mode can be tried.
      rc = query(db_, "SELECT count(*) FROM sqlite_schema", [](sqlite3_stmt*) {});
    }
    if (rc == SQLITE_OK) {
      immutable_ = mode[0] != '\0';
      break;
    }
    close();
  }
  writable_ = false;
  return rc;
}

void Connection::close() {
  // Ours is then the last connection: closing it checkpoints and removes the WAL.
  checkpointer_.stop();
  for (sqlite3_stmt** s : {&upsert_, &remove_, &version_, &begin_, &commit_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  writable_ = false;
  dataVersion_ = -1;
}

// Returns the text saved by commit(), not SQLite's current one, which the rollback has replaced.
const char* Connection::lastError() const { return db_ ? error_.c_str() : "not open"; }

int Connection::load(std::vector<Row>& rows) {
  rows.clear();
  if (!db_) return SQLITE_MISUSE;
  bool table = false;
  int rc = query(db_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'settings'",
                 [&](sqlite3_stmt*) { table = true; });
  // A database without the table loads as an empty store with SQLITE_OK.
  if (rc == SQLITE_OK && table) {
    // A key the game cannot name (NULL, or bytes, which no text key equals) or
    // a kind it never writes stays in the file untouched.
    rc = query(db_,
               "SELECT key, kind, value FROM settings WHERE typeof(key) = 'text' AND kind IN (0, "
               "1, 2) AND value IS NOT NULL",
               [&](sqlite3_stmt* s) {
                 rows.push_back({text(s, 0), sqlite3_column_int(s, 1), text(s, 2)});
               });
  }
  changedElsewhere();  // the baseline
  return rc;
}

// data_version moves when another connection commits, not for this one's own commits. Each call
// also becomes the new baseline: readings of 7, 7, 8, 8 after an open give false, false, true,
// false. Whoever gets true must reload then, as the next call will not repeat it.
bool Connection::changedElsewhere() {
  if (!db_) return false;
  if (!version_ && sqlite3_prepare_v3(db_, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT,
                                      &version_, nullptr) != SQLITE_OK) {
    return false;
  }
  bool changed = false;
  if (sqlite3_step(version_) == SQLITE_ROW) {
    const long long v = sqlite3_column_int64(version_, 0);
    changed = dataVersion_ >= 0 && v != dataVersion_;
    dataVersion_ = v;
  }
  sqlite3_reset(version_);
  return changed;
}

// A set upsert_ means that both statements are ready, so it is dropped again if the second prepare
// fails. Called inside commit()'s transaction, which may be the one that first creates the table.
int Connection::prepareWrites() {
  if (upsert_) return SQLITE_OK;
  int rc = exec(kCreateTable);
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v3(db_,
                            "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
                            "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = "
                            "excluded.value",
                            -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v3(db_, "DELETE FROM settings WHERE key = ?1", -1,
                            SQLITE_PREPARE_PERSISTENT, &remove_, nullptr);
  }
  if (rc != SQLITE_OK) {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
  }
  return rc;
}

int Connection::commit(const std::vector<Change>& changes) {
  if (!isWritable()) {
    error_ = "opened read-only";
    return SQLITE_READONLY;
  }
  int rc = step(begin_, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) rc = prepareWrites();
  for (const Change& c : changes) {
    if (rc != SQLITE_OK) break;
    sqlite3_stmt* s = c.value ? upsert_ : remove_;
    sqlite3_bind_text(s, 1, c.key->data(), int(c.key->size()), SQLITE_STATIC);
    if (c.value) {
      sqlite3_bind_int(s, 2, c.kind);
      sqlite3_bind_text(s, 3, c.value->data(), int(c.value->size()), SQLITE_STATIC);
    }
    rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
  if (rc == SQLITE_OK) rc = step(commit_, "COMMIT");
  if (rc != SQLITE_OK) {
    // The rollback clears the message that says why.
    error_ = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  }
  return rc;
}

}  // namespace engine::settings_file
