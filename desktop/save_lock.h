// One copy of the game at a time on a save: an exclusive lock on a file beside
// it. The kernel drops the lock with the process that holds it, so a copy that
// crashed never blocks the next start.
#pragma once

#include <string>

namespace desktop {

inline constexpr const char* kSaveInUseMessage = "Zarnet is already running with this save";

class SaveLock {
 public:
  enum class State {
    HELD,        // this process holds the save
    IN_USE,      // another process holds it
    UNAVAILABLE  // no lock file can be made (a read-only folder): nothing to guard
  };

  SaveLock() = default;
  ~SaveLock() { release(); }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  // Tries for up to patienceSeconds, so a save tool or a copy still shutting
  // down can finish first.
  State acquire(const std::string& savePath, double patienceSeconds);
  void release();
  bool held() const { return fd_ >= 0; }

  // The lock file of a save: beside the file it names, symbolic links followed.
  static std::string pathFor(const std::string& savePath);

 private:
  int fd_ = -1;
};

}  // namespace desktop
