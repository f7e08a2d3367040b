// The lock on a save, beside the game's own store in one process.
#include "desktop/save_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/settings.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using desktop::SaveLock;

// Whether another open file description of path sees the save's byte locked.
bool fileLocked(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = SaveLock::kFileLockByte;
  lock.l_len = 1;
  const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

TEST(SaveLockTest, TheLockOnTheFileAndTheStoresOwnLocksLiveSideBySide) {
  testing_support::TempDir dir;
  const std::string save = dir.file("save.db");
  SaveLock lock;
  ASSERT_EQ(lock.acquire(save, 0), SaveLock::State::HELD);
  EXPECT_TRUE(fs::exists(save)) << "a new save is made so there is a file to hold";
  EXPECT_TRUE(fileLocked(save));

  auto& store = engine::Settings::getInstance();
  // The store opens, writes, closes and opens again while the lock is held:
  // neither lock gets in the other's way, and the store closing its own
  // descriptors leaves the lock in place.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(store.open(save));
    store.setStringForKey("k", std::to_string(round));
    store.flush();
    EXPECT_FALSE(store.hasUnsavedWrites()) << round;
    store.close();
    EXPECT_TRUE(fileLocked(save)) << round;
  }
  ASSERT_TRUE(store.open(save));
  EXPECT_EQ(store.getStringForKey("k", ""), "1");
  store.close();

  // Another name of the file, in another folder, is the same save.
  fs::create_directories(dir.file("other"));
  const std::string link = dir.file("other/link.db");
  ASSERT_EQ(::link(save.c_str(), link.c_str()), 0);
  SaveLock second;
  EXPECT_EQ(second.acquire(link, 0), SaveLock::State::IN_USE);
  EXPECT_FALSE(second.held());
  lock.release();
  EXPECT_FALSE(fileLocked(save));
  EXPECT_EQ(second.acquire(link, 0), SaveLock::State::HELD);
  EXPECT_TRUE(fileLocked(save));
}

// What may stand at the save's path instead of a save: nothing hangs, and
// the lock beside it still guards the name.
TEST(SaveLockTest, ANonFileAtTheSavePathLeavesTheLockBesideIt) {
  testing_support::TempDir dir;
  const std::string fifo = dir.file("fifo.db"), folder = dir.file("folder.db");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directories(folder);
  for (const std::string& path : {fifo, folder}) {
    SCOPED_TRACE(path);
    SaveLock lock, second;
    EXPECT_EQ(lock.acquire(path, 0), SaveLock::State::HELD);
    EXPECT_EQ(second.acquire(path, 0), SaveLock::State::IN_USE);
  }
}

}  // namespace
