// The persistent key-value settings store (the save game): booleans, 32-bit
// integers and strings by key, in one SQLite file. Thread-safe.
//
// Reads come from memory, so they never wait on the disk. Writes made on one
// thread while a group is open (the engine opens one around every input event,
// timer, action step and posted task) are committed together when the
// outermost group closes; a write outside any group is committed at once.
// A write the file refuses (read-only, full, locked, I/O error) stays in
// memory and is tried again with the next commit; saveProblem() tells why.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Settings {
 public:
  enum class Kind { BOOL, INT, STRING };
  struct Entry {
    std::string key;
    Kind kind;
    std::string value;  // "true"/"false", decimal, or the string
  };
  // Why the latest commit did not reach the file.
  enum class SaveProblem { NONE, READ_ONLY, DISK_FULL, LOCKED, DISK_ERROR };

  static Settings& getInstance();

  // Opens (creating if needed) the database at path after a full integrity
  // check. A file that is not a whole, readable store is moved aside as found
  // (with its -wal and -shm) to "<path>.corrupt-<unix time>" with a log line,
  // and a fresh store is created. A store that can be read but not written is
  // opened read-only (saveProblem() is READ_ONLY). Returns false when the
  // store lives in memory only. Until open() is called, or after close(), the
  // store lives in memory.
  bool open(const std::string& path);
  // As open(), but a bad file is left where it is and open() fails (tools).
  bool openWithoutRepair(const std::string& path);
  void close();  // commits what it can first
  const std::string& path() const;

  // A key stored under another kind reads the default.
  bool getBoolForKey(const char* key, bool defaultValue = false);
  void setBoolForKey(const char* key, bool value);
  int getIntegerForKey(const char* key, int defaultValue = 0);
  void setIntegerForKey(const char* key, int value);
  std::string getStringForKey(const char* key, const std::string& defaultValue = "");
  void setStringForKey(const char* key, const std::string& value);
  bool hasKey(const char* key);
  void removeKey(const char* key);
  // Commits every unsaved write now (also those of an open group).
  void flush();
  // Transactions tried on the file so far (benchmarks count them).
  std::uint64_t commitCount();
  // Grows with every change of what reads return: a write or removal on any
  // thread, another connection's rows once a read has taken them, an open or
  // close. Lock-free, and never looks at the file: a screen polling keys
  // every frame asks this first.
  std::uint64_t changeCount() const;

  // Nested groups join the outermost one, which commits on close.
  void beginGroup();
  void endGroup();
  class Group {
   public:
    Group() { getInstance().beginGroup(); }
    ~Group() { getInstance().endGroup(); }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
  };

  SaveProblem saveProblem() const;
  bool hasUnsavedWrites();

  std::vector<Entry> dump();  // sorted by key

  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

 private:
  Settings();
  ~Settings();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Default desktop save path: $XDG_DATA_HOME/zarnet/save.db, else
// ~/.local/share/zarnet/save.db.
std::string defaultSavePath();

// "bool", "int" or "string" (save-dump's kind column).
const char* settingsKindName(Settings::Kind kind);

}  // namespace engine
