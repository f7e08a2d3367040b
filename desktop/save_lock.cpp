#include "desktop/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

namespace desktop {

std::string SaveLock::pathFor(const std::string& savePath) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::weakly_canonical(savePath, ec);
  if (ec) real = savePath;
  return real.string() + ".lock";
}

SaveLock::State SaveLock::acquire(const std::string& savePath, double patienceSeconds) {
  release();
  const std::string path = pathFor(savePath);
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // Close-on-exec: a child program must not keep the save locked.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only folder
  if (fd < 0) return State::UNAVAILABLE;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(std::max(0.0, patienceSeconds));
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return error == EWOULDBLOCK ? State::IN_USE : State::UNAVAILABLE;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  fd_ = fd;
  return State::HELD;
}

void SaveLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the last descriptor drops the lock
  fd_ = -1;
}

}  // namespace desktop
