#include "engine/settings.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/log.h"

namespace engine {

namespace {

constexpr const char* kMemoryPath = ":memory:";
constexpr int kBusyTimeoutMs = 5000;

const char* kindName(Settings::Kind kind) {
  switch (kind) {
    case Settings::Kind::BOOL:
      return "bool";
    case Settings::Kind::INT:
      return "int";
    case Settings::Kind::STRING:
      return "string";
  }
  return "?";
}

// Why a file could not be used as a store.
enum class OpenResult { OK, NOT_A_STORE, FAILED };

bool isCorruptionCode(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}

// Renames from to the first free "<to>", "<to>-1", ... without ever replacing a file.
bool moveAsideNoReplace(const std::string& from, const std::string& to, std::string& used) {
  for (int n = 0; n < 1000; ++n) {
    std::string candidate = n == 0 ? to : to + "-" + std::to_string(n);
    if (::link(from.c_str(), candidate.c_str()) == 0) {
      ::unlink(from.c_str());
      used = candidate;
      return true;
    }
    if (errno == EEXIST) continue;
    // Hard links unsupported here: fall back to a checked rename.
    std::error_code ec;
    if (std::filesystem::exists(candidate, ec)) continue;
    if (::rename(from.c_str(), candidate.c_str()) == 0) {
      used = candidate;
      return true;
    }
    return false;
  }
  return false;
}

}  // namespace

struct Settings::Impl {
  std::mutex mutex;
  sqlite3* db = nullptr;
  sqlite3_stmt* getStmt = nullptr;
  sqlite3_stmt* setStmt = nullptr;
  sqlite3_stmt* removeStmt = nullptr;
  sqlite3_stmt* dumpStmt = nullptr;
  std::string path;  // "" while in memory

  ~Impl() { closeDb(); }

  void closeDb() {
    for (sqlite3_stmt** s : {&getStmt, &setStmt, &removeStmt, &dumpStmt}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  bool prepare() {
    auto prep = [&](const char* sql, sqlite3_stmt** out) {
      return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
    };
    return prep("SELECT kind, value FROM settings WHERE key = ?1", &getStmt) &&
           prep(
               "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
               &setStmt) &&
           prep("DELETE FROM settings WHERE key = ?1", &removeStmt) &&
           prep("SELECT key, kind, value FROM settings ORDER BY key", &dumpStmt);
  }

  // Returns the sqlite result code of the first failing step.
  int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  // Checks that the open database is ours (or empty) and readable; creates the table.
  OpenResult validateAndInit() {
    // Nothing is written before the file is known to be ours, so a bad file is
    // moved aside exactly as it was found. quick_check reads every page: a
    // truncated file shows here.
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(s);
      return isCorruptionCode(rc) ? OpenResult::NOT_A_STORE : OpenResult::FAILED;
    }
    bool ok = false;
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(s, 0);
      ok = text && std::string(reinterpret_cast<const char*>(text)) == "ok";
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      return isCorruptionCode(rc) ? OpenResult::NOT_A_STORE : OpenResult::FAILED;
    }
    if (!ok) return OpenResult::NOT_A_STORE;

    // Schema: either nothing at all (a new file) or exactly our table.
    int objects = 0;
    bool haveTable = false;
    rc = sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_schema", -1, &s, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(s);
      return isCorruptionCode(rc) ? OpenResult::NOT_A_STORE : OpenResult::FAILED;
    }
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      if (name == "settings" && type == "table") {
        haveTable = true;
      } else if (name.rfind("sqlite_autoindex_settings", 0) != 0) {
        ++objects;
      }
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
      return isCorruptionCode(rc) ? OpenResult::NOT_A_STORE : OpenResult::FAILED;
    if (objects > 0) return OpenResult::NOT_A_STORE;

    if (haveTable) {
      rc = sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('settings')", -1,
                              &s, nullptr);
      if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        return OpenResult::FAILED;
      }
      std::string columns;
      while (sqlite3_step(s) == SQLITE_ROW) {
        columns += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        columns += ':';
        columns += reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        columns += ':';
        columns += std::to_string(sqlite3_column_int(s, 2));
        columns += ',';
      }
      sqlite3_finalize(s);
      if (columns != "key:TEXT:1,kind:INTEGER:0,value:TEXT:0,") return OpenResult::NOT_A_STORE;
    }
    rc = exec("PRAGMA journal_mode=WAL");
    if (rc != SQLITE_OK) return isCorruptionCode(rc) ? OpenResult::NOT_A_STORE : OpenResult::FAILED;
    if (!haveTable) {
      rc = exec(
          "CREATE TABLE settings (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value TEXT NOT "
          "NULL)");
      if (rc != SQLITE_OK)
        return isCorruptionCode(rc) ? OpenResult::NOT_A_STORE : OpenResult::FAILED;
    }
    // WAL makes each commit durable against a killed process without an fsync per set;
    // NORMAL only risks the last commits on power loss, never consistency.
    exec("PRAGMA synchronous=NORMAL");
    return prepare() ? OpenResult::OK : OpenResult::FAILED;
  }

  OpenResult openFile(const std::string& file) {
    closeDb();
    int rc =
        sqlite3_open_v2(file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      closeDb();
      return isCorruptionCode(rc) ? OpenResult::NOT_A_STORE : OpenResult::FAILED;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    OpenResult result = validateAndInit();
    if (result != OpenResult::OK) closeDb();
    return result;
  }

  void openMemory() {
    closeDb();
    path.clear();
    sqlite3_open_v2(kMemoryPath, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    exec(
        "CREATE TABLE settings (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value TEXT NOT NULL)");
    prepare();
  }

  // Looks a key up; false when absent or of another kind.
  bool read(const char* key, Kind kind, std::string& value) {
    if (!getStmt || !key) return false;
    sqlite3_bind_text(getStmt, 1, key, -1, SQLITE_TRANSIENT);
    bool found = false;
    if (sqlite3_step(getStmt) == SQLITE_ROW && sqlite3_column_int(getStmt, 0) == int(kind)) {
      const unsigned char* text = sqlite3_column_text(getStmt, 1);
      // By length: a string value may hold NUL bytes.
      value.assign(text ? reinterpret_cast<const char*>(text) : "",
                   static_cast<std::size_t>(sqlite3_column_bytes(getStmt, 1)));
      found = true;
    }
    sqlite3_reset(getStmt);
    sqlite3_clear_bindings(getStmt);
    return found;
  }

  void write(const char* key, Kind kind, const std::string& value) {
    if (!setStmt || !key) return;
    sqlite3_bind_text(setStmt, 1, key, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(setStmt, 2, int(kind));
    sqlite3_bind_text(setStmt, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(setStmt);
    if (rc != SQLITE_DONE) {
      log("SETTINGS", "write of \"%s\" failed: %s", key, sqlite3_errmsg(db));
    }
    sqlite3_reset(setStmt);
    sqlite3_clear_bindings(setStmt);
  }
};

Settings& Settings::getInstance() {
  static Settings instance;
  return instance;
}

Settings::Settings() : impl_(std::make_unique<Impl>()) { impl_->openMemory(); }

Settings::~Settings() = default;

bool Settings::open(const std::string& file) {
  std::lock_guard lock(impl_->mutex);
  if (file.empty()) {  // SQLite would make an anonymous temporary file of it
    impl_->openMemory();
    return false;
  }
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(file).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  OpenResult result = impl_->openFile(file);
  if (result == OpenResult::NOT_A_STORE) {
    std::string aside =
        file + ".corrupt-" + std::to_string(static_cast<long long>(::time(nullptr)));
    std::string used;
    if (!moveAsideNoReplace(file, aside, used)) {
      log("SETTINGS", "\"%s\" is not a readable settings store and could not be moved aside",
          file.c_str());
      impl_->openMemory();
      return false;
    }
    // A journal left next to the bad file belongs to it, not to the fresh store.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      std::string side = file + suffix;
      if (std::filesystem::exists(side, ec)) {
        std::string ignored;
        moveAsideNoReplace(side, used + suffix, ignored);
      }
    }
    log("SETTINGS",
        "\"%s\" is not a readable settings store; moved aside to \"%s\", starting empty",
        file.c_str(), used.c_str());
    result = impl_->openFile(file);
  }
  if (result != OpenResult::OK) {
    log("SETTINGS", "cannot open \"%s\"; settings kept in memory only", file.c_str());
    impl_->openMemory();
    return false;
  }
  impl_->path = file;
  return true;
}

void Settings::close() {
  std::lock_guard lock(impl_->mutex);
  impl_->openMemory();
}

const std::string& Settings::path() const { return impl_->path; }

bool Settings::getBoolForKey(const char* key, bool defaultValue) {
  std::lock_guard lock(impl_->mutex);
  std::string value;
  if (!impl_->read(key, Kind::BOOL, value)) return defaultValue;
  return value == "true";
}

void Settings::setBoolForKey(const char* key, bool value) {
  std::lock_guard lock(impl_->mutex);
  impl_->write(key, Kind::BOOL, value ? "true" : "false");
}

int Settings::getIntegerForKey(const char* key, int defaultValue) {
  std::lock_guard lock(impl_->mutex);
  std::string value;
  if (!impl_->read(key, Kind::INT, value)) return defaultValue;
  int result = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), result);
  if (ec != std::errc() || end != value.data() + value.size()) return defaultValue;
  return result;
}

void Settings::setIntegerForKey(const char* key, int value) {
  std::lock_guard lock(impl_->mutex);
  impl_->write(key, Kind::INT, std::to_string(value));
}

std::string Settings::getStringForKey(const char* key, const std::string& defaultValue) {
  std::lock_guard lock(impl_->mutex);
  std::string value;
  if (!impl_->read(key, Kind::STRING, value)) return defaultValue;
  return value;
}

void Settings::setStringForKey(const char* key, const std::string& value) {
  std::lock_guard lock(impl_->mutex);
  impl_->write(key, Kind::STRING, value);
}

bool Settings::hasKey(const char* key) {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->getStmt || !key) return false;
  sqlite3_bind_text(impl_->getStmt, 1, key, -1, SQLITE_TRANSIENT);
  bool found = sqlite3_step(impl_->getStmt) == SQLITE_ROW;
  sqlite3_reset(impl_->getStmt);
  sqlite3_clear_bindings(impl_->getStmt);
  return found;
}

void Settings::removeKey(const char* key) {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->removeStmt || !key) return;
  sqlite3_bind_text(impl_->removeStmt, 1, key, -1, SQLITE_TRANSIENT);
  sqlite3_step(impl_->removeStmt);
  sqlite3_reset(impl_->removeStmt);
  sqlite3_clear_bindings(impl_->removeStmt);
}

std::vector<Settings::Entry> Settings::dump() {
  std::lock_guard lock(impl_->mutex);
  std::vector<Entry> entries;
  sqlite3_stmt* s = impl_->dumpStmt;
  if (!s) return entries;
  while (sqlite3_step(s) == SQLITE_ROW) {
    Entry e;
    e.key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    int kind = sqlite3_column_int(s, 1);
    if (kind < 0 || kind > int(Kind::STRING)) continue;  // not a kind we write
    e.kind = Kind(kind);
    const unsigned char* text = sqlite3_column_text(s, 2);
    e.value.assign(text ? reinterpret_cast<const char*>(text) : "",
                   static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
    entries.push_back(std::move(e));
  }
  sqlite3_reset(s);
  return entries;
}

const char* settingsKindName(Settings::Kind kind) { return kindName(kind); }

std::string defaultSavePath() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {  // relative values are to be ignored
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : "/tmp";
    }
    base = std::filesystem::path(home) / ".local" / "share";
  }
  std::filesystem::path dir = base / "zarnet";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return (dir / "save.db").string();
}

}  // namespace engine
