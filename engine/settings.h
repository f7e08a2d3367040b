// The persistent key-value settings store (the save game): booleans, 32-bit
// integers and strings by key, in one SQLite file. Every set is committed
// before it returns. Thread-safe.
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

  static Settings& getInstance();

  // Opens (creating if needed) the database at path. A file that is not a
  // readable store is moved aside to "<path>.corrupt-<unix time>" with a log
  // line and a fresh store is created. Until open() is called, or after
  // close(), the store lives in memory.
  bool open(const std::string& path);
  void close();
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
  void flush() {}  // every set is already durable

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
