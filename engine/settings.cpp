/*
 * Keeps typed key/value pairs in memory and saves them to an SQLite file. A setter changes the map
 * and marks the entry dirty; outside a group it is committed at once, inside one it waits until
 * the thread's outermost group ends. Getters answer from the map after taking in rows that another
 * connection committed. A failed save loses nothing in memory: the entry stays dirty for a later
 * commit, and the problem is kept for saveProblem(). Impl's functions that touch the map, the
 * dirty list or the connection expect the caller to hold the mutex.
 */
#include "engine/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>

#include "engine/log.h"
#include "engine/settings_file.h"

namespace engine {

namespace {

namespace file = settings_file;
using Problem = Settings::SaveProblem;

// Shortest time between two checks of the file for foreign commits while the reading thread is
// inside a group.
constexpr std::chrono::milliseconds kRefreshInterval{250};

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

const char* problemText(Problem p) {
  switch (p) {
    case Problem::NONE:
      return "saved";
    case Problem::READ_ONLY:
      return "the save cannot be written";
    case Problem::DISK_FULL:
      return "the disk is full";
    case Problem::LOCKED:
      return "another program holds the save";
    case Problem::DISK_ERROR:
      return "the save cannot be read or written";
  }
  return "?";
}

Problem problemOf(int rc) {
  // The low byte of an extended result code is its primary code: SQLITE_IOERR_SHMSIZE is 10 + 19 *
  // 256 = 4874, which masks to 10, SQLITE_IOERR. The full code is still needed below to tell the
  // two kinds of I/O error apart.
  switch (rc & 0xff) {
    case SQLITE_FULL:
      return Problem::DISK_FULL;
    case SQLITE_IOERR:
      // The -shm could not grow: no space left.
      return rc == SQLITE_IOERR_SHMSIZE ? Problem::DISK_FULL : Problem::DISK_ERROR;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
      return Problem::READ_ONLY;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Problem::LOCKED;
    default:
      return Problem::DISK_ERROR;
  }
}

// Renames from to the first free "<to>", "<to>-1", ... without ever replacing a file.
bool moveAsideNoReplace(const std::string& from, const std::string& to, std::string& used) {
  for (int n = 0; n < 1000; ++n) {
    std::string candidate = n == 0 ? to : to + "-" + std::to_string(n);
    // link() fails with EEXIST when the name is taken, so testing the name and claiming it are one
    // step. The old name is removed only after the new one exists.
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

// Groups are per thread: another thread's writes never join the main thread's
// group and never wait for it to close.
thread_local int tGroupDepth = 0;
// Set by a file-backed write inside a group, so that closing a group that only read takes no lock
// and starts no commit.
thread_local bool tGroupWrote = false;

}  // namespace

struct Settings::Impl {
  struct Value {
    Kind kind = Kind::STRING;
    std::string text;
    // A removal must stay in the map until it is saved: the commit needs the key to delete the
    // row, and refresh() would otherwise bring the old row back.
    bool present = true;  // false: removed, the removal not yet saved
    bool dirty = false;
  };
  using Map = std::map<std::string, Value, std::less<>>;

  std::mutex mutex;
  Map values;
  // Map iterators survive inserting and erasing other entries, so they can be kept here. An entry
  // listed here must not be erased before it leaves the list.
  std::vector<Map::iterator> dirty;   // unsaved entries, in no order
  std::vector<file::Change> changes;  // reused by every commit
  file::Connection conn;
  std::string path;         // the save file; "" for a memory store
  bool fileSeen = false;    // the save file exists (a reopen must not create one)
  bool neverWrite = false;  // the file could not be read: a write would bury it
  // Atomic so that saveProblem() can read it without waiting for a commit that holds the mutex.
  std::atomic<Problem> problem{Problem::NONE};
  std::atomic<std::uint64_t> changeCounter{0};  // raised under the mutex, read without it
  std::chrono::steady_clock::time_point lastRefresh;

  bool fileBacked() const { return !path.empty(); }

  void reset() {
    ++changeCounter;
    conn.close();
    values.clear();
    dirty.clear();
    path.clear();
    fileSeen = false;
    neverWrite = false;
    problem = Problem::NONE;
  }

  void report(Problem p, const char* detail) {
    // Logs only when the state changes, so a save that keeps failing the same way does not fill
    // the log.
    if (problem.exchange(p) == p) return;
    if (p == Problem::NONE) {
      log("SETTINGS", "\"%s\": saving again", path.c_str());
    } else {
      log("SETTINGS", "\"%s\": progress kept in memory, not saved: %s (%s)", path.c_str(),
          problemText(p), detail);
    }
  }

  Map::iterator entry(const char* key) {
    auto it = values.find(std::string_view(key));
    if (it == values.end()) it = values.emplace(key, Value()).first;
    return it;
  }

  void markDirty(Map::iterator it) {
    if (it->second.dirty) return;
    it->second.dirty = true;
    dirty.push_back(it);
  }

  void markClean(Map::iterator it) {
    it->second.dirty = false;
    // A removed entry has served its purpose once the removal is saved. This can invalidate the
    // iterator, so callers must not use it afterwards.
    if (!it->second.present) values.erase(it);
  }

  // Makes the connection writable again after a failure, if the file allows.
  bool reopen() {
    // A connection opened read-only also fails this test, so each later commit tries again to get
    // write access.
    if (conn.isWritable()) return true;
    const int rc = conn.openWritable(path, !fileSeen);
    if (rc != SQLITE_OK) {
      // Keep reading what we could read before.
      report(problemOf(rc), sqlite3_errstr(rc));
      return false;
    }
    if (!fileSeen) {
      // A new file: everything in memory is unsaved.
      for (auto it = values.begin(); it != values.end(); ++it) markDirty(it);
      fileSeen = true;
    }
    return true;
  }

  // One transaction for the given entries; false leaves them unsaved.
  std::uint64_t attempts = 0;  // transactions started on the file
  bool commit(Map::iterator* first, std::size_t count) {
    if (count == 0) return true;
    // Returning false keeps the entries dirty; with neverWrite set they live in memory until the
    // store is closed.
    if (neverWrite || !reopen()) return false;
    changes.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const auto& [key, v] = *first[i];
      // A null text stands for a removal. The pointers lead into the map's entries and hold only
      // while those stay unchanged, which the mutex ensures during the commit.
      changes.push_back({&key, int(v.kind), v.present ? &v.text : nullptr});
    }
    const int rc = conn.commit(changes);
    ++attempts;
    if (rc != SQLITE_OK) {
      report(problemOf(rc), conn.lastError());
      // A connection that saw an I/O error is not trusted for the next try.
      if (problemOf(rc) == Problem::DISK_ERROR) conn.close();
      return false;
    }
    return true;
  }

  void commitAll() {
    if (dirty.empty() || !commit(dirty.data(), dirty.size())) return;
    // markClean() may erase entries, which leaves dead iterators in the list until it is cleared
    // right after the loop.
    for (Map::iterator it : dirty) markClean(it);
    dirty.clear();
    report(Problem::NONE, "");
  }

  void commitOne(Map::iterator it) {
    // On failure the entry stays in the dirty list, where the next commitAll() picks it up.
    if (!commit(&it, 1)) return;
    for (std::size_t i = 0; i < dirty.size(); ++i) {
      if (dirty[i] == it) {
        // Order does not matter in this list, so the last element fills the gap. This has to
        // happen before markClean(), which may erase the entry that the iterator points to.
        dirty[i] = dirty.back();
        dirty.pop_back();
        break;
      }
    }
    markClean(it);
    // Writes an earlier commit could not make are still waiting: not saved yet.
    if (dirty.empty()) report(Problem::NONE, "");
  }

  void write(const char* key, Kind kind, std::string_view text, bool present = true) {
    if (!key) return;
    ++changeCounter;
    Map::iterator it = entry(key);
    it->second.kind = kind;
    it->second.text.assign(text);
    it->second.present = present;
    if (!fileBacked()) {
      // A memory store has no row to delete, so a removed entry can go at once.
      if (!present) values.erase(it);
      return;
    }
    markDirty(it);
    if (tGroupDepth > 0) {
      tGroupWrote = true;
    } else {
      commitOne(it);
    }
  }

  // Another connection (save-set) committed: take its rows, keep ours. The
  // running game (reading inside groups) looks a few times a second only.
  void refresh() {
    if (!conn.isOpen()) return;
    if (tGroupDepth > 0) {
      const auto now = std::chrono::steady_clock::now();
      if (now - lastRefresh < kRefreshInterval) return;
      lastRefresh = now;
    }
    if (!conn.changedElsewhere()) return;
    std::vector<file::Row> rows;
    // Loading comes before any change to the map, so a failed read leaves the known values as they
    // were.
    if (conn.load(rows) != SQLITE_OK) return;
    for (auto it = values.begin(); it != values.end();) {
      // Dirty entries stay: they are newer than the file for this store, and the dirty list points
      // to them.
      it = it->second.dirty ? std::next(it) : values.erase(it);
    }
    for (file::Row& row : rows) {
      auto it = values.find(row.key);
      if (it != values.end()) continue;  // ours, unsaved
      values.emplace(std::move(row.key), Value{Kind(row.kind), std::move(row.value), true, false});
    }
    ++changeCounter;
  }

  const Value* read(const char* key, Kind kind) {
    if (!key) return nullptr;
    refresh();
    auto it = values.find(std::string_view(key));
    // A key stored with another kind counts as missing, so the getter returns its default instead
    // of converting.
    if (it == values.end() || !it->second.present || it->second.kind != kind) return nullptr;
    return &it->second;
  }

  bool openFile(const std::string& file, bool repair);
};

// Opens a store after reset(). True means the rows were loaded, from a writable or a read-only
// connection. False does not always mean an empty path: when the file cannot be read or created
// the path is set all the same, and values are kept as unsaved. With repair a bad file is moved
// aside and a fresh one started; without it the file is left in place.
bool Settings::Impl::openFile(const std::string& file, bool repair) {
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(file).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  constexpr const char* kSides[] = {"-wal", "-shm", "-journal"};
  bool sideFound[3];
  // Noted before the check, which can itself create such files.
  for (int i = 0; i < 3; ++i) sideFound[i] = std::filesystem::exists(file + kSides[i], ec);
  std::string why;
  file::Check check = file::check(file, why);
  if (check == file::Check::BAD) {
    // What the check itself left beside the file was not there: only what
    // was goes aside with it.
    for (int i = 0; i < 3; ++i) {
      if (!sideFound[i]) ::unlink((file + kSides[i]).c_str());
    }
    if (!repair) {
      log("SETTINGS", "\"%s\" is not a readable settings store (%s)", file.c_str(), why.c_str());
      return false;
    }
    const std::string aside =
        file + ".corrupt-" + std::to_string(static_cast<long long>(::time(nullptr)));
    std::string used;
    if (!moveAsideNoReplace(file, aside, used)) {
      log("SETTINGS",
          "\"%s\" is not a readable settings store (%s) and could not be moved aside; "
          "playing from memory",
          file.c_str(), why.c_str());
      path = file;
      neverWrite = true;
      problem = Problem::READ_ONLY;
      return false;
    }
    // The journal beside the bad file belongs to it, not to the fresh store.
    for (int i = 0; i < 3; ++i) {
      std::string ignored;
      // The names follow the one really used, so the set stays together: if the store went to
      // save.db.corrupt-5000-1, its log goes to save.db.corrupt-5000-1-wal.
      if (sideFound[i]) moveAsideNoReplace(file + kSides[i], used + kSides[i], ignored);
    }
    log("SETTINGS", "\"%s\" is not a readable settings store (%s); moved aside to \"%s\"",
        file.c_str(), why.c_str(), used.c_str());
    // The old file is gone from this name, so a failure to open below must not lead to the
    // read-only attempt.
    check = file::Check::ABSENT;
  }
  path = file;
  if (check == file::Check::UNREADABLE) {
    // Writing would replace progress we could not see: play from memory.
    log("SETTINGS", "cannot read \"%s\" (%s); playing from memory", file.c_str(), why.c_str());
    neverWrite = true;
    problem = Problem::DISK_ERROR;
    return false;
  }

  std::vector<file::Row> rows;
  int rc = conn.openWritable(file, true);
  // A connection that opens but cannot load is closed, so isOpen() alone decides the branches
  // below.
  if (rc == SQLITE_OK && (rc = conn.load(rows)) != SQLITE_OK) conn.close();
  if (!conn.isOpen() && check == file::Check::OK) {
    // Readable but not writable: keep the player's game.
    const int whyNotWritable = rc;
    rc = conn.openReadOnly(file);
    if (rc == SQLITE_OK && (rc = conn.load(rows)) != SQLITE_OK) conn.close();
    if (!conn.isOpen()) {
      log("SETTINGS", "cannot read \"%s\" (%s); playing from memory", file.c_str(),
          sqlite3_errstr(rc));
      neverWrite = true;
      problem = Problem::DISK_ERROR;
      return false;
    }
    // The file exists, so a later commit may regain write access but must not create a new file in
    // its place.
    fileSeen = true;
    report(problemOf(whyNotWritable), "opened read-only");
  } else if (!conn.isOpen()) {
    // No file could be made. fileSeen stays false, so a later commit tries again to create it.
    report(problemOf(rc), sqlite3_errstr(rc));
    return false;
  } else {
    fileSeen = true;
  }
  for (file::Row& row : rows) {
    values.emplace(std::move(row.key), Value{Kind(row.kind), std::move(row.value), true, false});
  }
  return true;
}

Settings& Settings::getInstance() {
  static Settings instance;
  return instance;
}

Settings::Settings() : impl_(std::make_unique<Impl>()) {}

Settings::~Settings() = default;

bool Settings::open(const std::string& file) {
  std::lock_guard lock(impl_->mutex);
  // Has to come before reset(), which forgets both the old path and the entries still waiting for
  // it.
  impl_->commitAll();
  impl_->reset();
  if (file.empty()) return false;
  const bool opened = impl_->openFile(file, true);
  // reset() raised the counter before the rows were in, and changeCount() reads without the mutex;
  // a second raise makes sure that a caller who looked in between sees another change.
  ++impl_->changeCounter;  // the rows it read
  return opened;
}

bool Settings::openWithoutRepair(const std::string& file) {
  std::lock_guard lock(impl_->mutex);
  impl_->commitAll();
  impl_->reset();
  if (file.empty()) return false;
  if (impl_->openFile(file, false)) {
    ++impl_->changeCounter;
    return true;
  }
  // Drops the path and the problem a failed attempt may have set, which leaves an empty memory
  // store.
  impl_->reset();
  return false;
}

void Settings::close() {
  std::lock_guard lock(impl_->mutex);
  impl_->commitAll();
  // What is still dirty after the last attempt could not be saved, and reset() is about to drop
  // it.
  if (!impl_->dirty.empty()) {
    log("SETTINGS", "\"%s\": %zu unsaved values lost on close", impl_->path.c_str(),
        impl_->dirty.size());
  }
  impl_->reset();
}

const std::string& Settings::path() const { return impl_->path; }

bool Settings::getBoolForKey(const char* key, bool defaultValue) {
  std::lock_guard lock(impl_->mutex);
  const Impl::Value* v = impl_->read(key, Kind::BOOL);
  // Only the exact text "true" is true; the default is for a missing key, not for other text.
  return v ? v->text == "true" : defaultValue;
}

void Settings::setBoolForKey(const char* key, bool value) {
  std::lock_guard lock(impl_->mutex);
  impl_->write(key, Kind::BOOL, value ? "true" : "false");
}

int Settings::getIntegerForKey(const char* key, int defaultValue) {
  std::lock_guard lock(impl_->mutex);
  const Impl::Value* v = impl_->read(key, Kind::INT);
  if (!v) return defaultValue;
  int result = 0;
  const std::string& s = v->text;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), result);
  // The whole text must be a number that fits an int: "12x", an empty text and 99999999999 all
  // give the default.
  if (ec != std::errc() || end != s.data() + s.size()) return defaultValue;
  return result;
}

void Settings::setIntegerForKey(const char* key, int value) {
  // The longest int, -2147483648, takes 11 characters. to_chars() writes no terminator, so the
  // length is passed on with the text.
  char digits[16];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  std::lock_guard lock(impl_->mutex);
  impl_->write(key, Kind::INT, std::string_view(digits, std::size_t(end - digits)));
}

std::string Settings::getStringForKey(const char* key, const std::string& defaultValue) {
  std::lock_guard lock(impl_->mutex);
  const Impl::Value* v = impl_->read(key, Kind::STRING);
  return v ? v->text : defaultValue;
}

void Settings::setStringForKey(const char* key, const std::string& value) {
  std::lock_guard lock(impl_->mutex);
  impl_->write(key, Kind::STRING, value);
}

bool Settings::hasKey(const char* key) {
  std::lock_guard lock(impl_->mutex);
  if (!key) return false;
  impl_->refresh();
  auto it = impl_->values.find(std::string_view(key));
  // The kind is not compared, so a key can exist here while a getter of another kind returns its
  // default.
  return it != impl_->values.end() && it->second.present;
}

void Settings::removeKey(const char* key) {
  std::lock_guard lock(impl_->mutex);
  // An unknown key returns early, which avoids a commit for a row that is not in the map.
  if (!key || impl_->values.find(std::string_view(key)) == impl_->values.end()) return;
  impl_->write(key, Kind::STRING, "", false);
}

void Settings::flush() {
  std::lock_guard lock(impl_->mutex);
  // Also saves in the middle of a group; if nothing is written after that, the end of the group
  // finds no dirty entries.
  impl_->commitAll();
}

std::uint64_t Settings::commitCount() {
  std::lock_guard lock(impl_->mutex);
  // Counts failed transactions too, but not commits given up before one was started.
  return impl_->attempts;
}

std::uint64_t Settings::changeCount() const { return impl_->changeCounter.load(); }

void Settings::beginGroup() { ++tGroupDepth; }

void Settings::endGroup() {
  // Only the outermost end commits: with two nested groups the depth goes 2, 1, 0 and the save
  // happens at 0. An end without a begin does nothing.
  if (tGroupDepth == 0 || --tGroupDepth > 0 || !tGroupWrote) return;
  tGroupWrote = false;
  std::lock_guard lock(impl_->mutex);
  impl_->commitAll();
}

Settings::SaveProblem Settings::saveProblem() const { return impl_->problem.load(); }

bool Settings::hasUnsavedWrites() {
  std::lock_guard lock(impl_->mutex);
  return !impl_->dirty.empty();
}

std::vector<Settings::Entry> Settings::dump() {
  std::lock_guard lock(impl_->mutex);
  impl_->refresh();
  std::vector<Entry> entries;
  for (const auto& [key, v] : impl_->values) {
    // Removals that are not yet saved are left out. The entries come out in key order, as the map
    // keeps them, and are copies that stay valid after the lock is released.
    if (v.present) entries.push_back({key, v.kind, v.text});
  }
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
      // Without HOME the home directory comes from the user database, and /tmp is the last resort.
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : "/tmp";
    }
    base = std::filesystem::path(home) / ".local" / "share";
  }
  std::filesystem::path dir = base / "zarnet";
  std::error_code ec;
  // An error is ignored here: the path is returned anyway, and opening the store tries to create
  // the folder again and reports what fails.
  std::filesystem::create_directories(dir, ec);
  return (dir / "save.db").string();
}

}  // namespace engine
