#include "desktop/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

enum class Try { TAKEN, BUSY, UNSUPPORTED };

// flock on the lock file beside the save.
Try tryFlock(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Try::BUSY : Try::UNSUPPORTED;
  }
  return Try::TAKEN;
}

// An open-file-description lock on one byte of the save: owned by this
// descriptor, so SQLite closing its own never drops it, and clear of the bytes
// SQLite locks, so it never conflicts with them, in this process or another.
Try tryFileLock(int fd, bool writable) {
  struct flock lock {};
  // A read-only descriptor can only take a shared lock; it still keeps out
  // every copy that could write.
  lock.l_type = writable ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = SaveLock::kFileLockByte;
  lock.l_len = 1;
  while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EACCES ? Try::BUSY : Try::UNSUPPORTED;
  }
  return Try::TAKEN;
}

// Retries a busy lock until the deadline.
template <typename F>
Try patiently(F attempt, Clock::time_point deadline) {
  for (;;) {
    const Try result = attempt();
    if (result != Try::BUSY || Clock::now() >= deadline) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The save file itself (made when absent, if asked); -1 when it cannot be
// opened or is not a regular file. Non-blocking: a FIFO in its place must not hang.
int openSaveFile(const std::string& savePath, bool create, bool& writable) {
  constexpr int kFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  writable = true;
  int fd = ::open(savePath.c_str(), O_RDWR | (create ? O_CREAT : 0) | kFlags, 0644);
  if (fd < 0) {
    writable = false;
    fd = ::open(savePath.c_str(), O_RDONLY | kFlags);
  }
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sameFile(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

std::string SaveLock::pathFor(const std::string& savePath) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::weakly_canonical(savePath, ec);
  if (ec) real = savePath;
  return real.string() + ".lock";
}

SaveLock::State SaveLock::acquire(const std::string& savePath, double patienceSeconds) {
  release();
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(0.0, patienceSeconds)));
  const std::string path = pathFor(savePath);
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // Close-on-exec: a child program must not keep the save locked.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only folder
  if (fd >= 0) {
    const Try result = patiently([fd] { return tryFlock(fd); }, deadline);
    if (result == Try::TAKEN) {
      fd_ = fd;
    } else {
      ::close(fd);
      if (result == Try::BUSY) return State::IN_USE;
    }
  }
  // The same file may have other names; the lock on it holds for all of them.
  bool writable = false;
  fd = openSaveFile(savePath, true, writable);
  if (fd >= 0) {
    const Try result = patiently([fd, writable] { return tryFileLock(fd, writable); }, deadline);
    if (result == Try::TAKEN) {
      fileFd_ = fd;
    } else {
      // Nothing of the store is open yet, so closing drops none of its locks.
      ::close(fd);
      if (result == Try::BUSY) {
        release();
        return State::IN_USE;
      }
    }
  }
  return held() ? State::HELD : State::UNAVAILABLE;
}

void SaveLock::follow(const std::string& savePath) {
  if (fileFd_ >= 0 && sameFile(fileFd_, savePath)) return;
  bool writable = false;
  const int fd = openSaveFile(savePath, false, writable);
  if (fd < 0) return;
  // Should another copy take the new file first (a link made to it within
  // these microseconds), the name lock still stands. The descriptor stays
  // open: the store has this file open, and closing would drop its locks.
  if (tryFileLock(fd, writable) != Try::TAKEN) {
    if (spareFd_ >= 0) ::close(spareFd_);
    spareFd_ = fd;
    return;
  }
  // The old file is the one moved aside; the store holds nothing on it now.
  if (fileFd_ >= 0) ::close(fileFd_);
  fileFd_ = fd;
}

void SaveLock::release() {
  // Closing the last descriptor drops each lock.
  for (int* fd : {&fileFd_, &spareFd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace desktop
