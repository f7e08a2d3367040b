// One copy of the game at a time on a save: an exclusive lock on a file beside
// it, and one on the save file itself, so another name of the same file (a hard
// link in another folder) is held too. The kernel drops both with the process
// that holds them, so a copy that crashed never blocks the next start.
#pragma once

#include <sys/types.h>

#include <string>

namespace desktop {

inline constexpr const char* kSaveInUseMessage = "Zarnet is already running with this save";

class SaveLock {
 public:
  enum class State {
    HELD,        // this process holds the save
    IN_USE,      // another process holds it
    UNAVAILABLE  // no lock can be taken (a read-only folder): nothing to guard
  };

  // The byte of the save file that is locked. SQLite locks its own range from
  // 0x40000000 (its pending byte) for 512 bytes; this lies well clear of it.
  static constexpr off_t kFileLockByte = 0x60000000;

  SaveLock() = default;
  ~SaveLock() { release(); }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  // Tries for up to patienceSeconds, so a save tool or a copy still shutting
  // down can finish first. A save that does not exist yet is made (empty, which
  // the store takes as a new save), so there is a file to hold.
  State acquire(const std::string& savePath, double patienceSeconds);
  // Once the store is open: a damaged save it moved aside was replaced by a
  // new file under the same name, and the lock moves to that one.
  void follow(const std::string& savePath);
  // Only once the store is closed: closing a descriptor of the save file drops
  // every POSIX lock this process (SQLite) holds on it.
  void release();
  bool held() const { return fd_ >= 0 || fileFd_ >= 0; }

  // The lock file of a save: beside the file it names, symbolic links followed.
  static std::string pathFor(const std::string& savePath);

 private:
  int fd_ = -1;       // the lock file beside the save
  int fileFd_ = -1;   // the save file
  int spareFd_ = -1;  // a replaced save file another copy took first: kept open
};

}  // namespace desktop
