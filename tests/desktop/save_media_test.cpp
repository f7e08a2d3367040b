// Saves on media that refuse writes: a read-only file or folder, a full disk,
// another process holding the lock. The player keeps his game, sees why it
// is not saved, and the first save that can be made writes everything.
#include <fcntl.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "engine/files.h"
#include "scenes/story/story_scene.h"
#include "tests/desktop/save_game_fixture.h"

namespace save_testing {
namespace {

namespace fs = std::filesystem;
using Problem = engine::Settings::SaveProblem;

constexpr uid_t kNobody = 65534;

class SaveMediaTest : public SaveGameFixture {
 protected:
  void TearDown() override {
    asRoot();
    if (!mounted_.empty()) {
      store().close();
      ::umount2(mounted_.c_str(), MNT_DETACH);
    }
    std::error_code ec;
    fs::permissions(folder(), fs::perms::owner_all, ec);
    SaveGameFixture::TearDown();
  }

  std::string folder() const { return fs::path(savePath()).parent_path().string(); }

  // Root passes every permission check: file access drops to nobody (this
  // thread only; the store runs on it).
  void asPlayer() {
    if (::geteuid() != 0) return;
    readableAssets();
    ::setfsuid(kNobody);
  }

  // Nobody may not enter a checkout under an owner-only folder, so the game
  // reads a world-readable copy of its asset pack.
  void readableAssets() {
    if (!assets_.empty()) return;
    assets_ = (scratch_.path() / "pack").string();
    fs::copy(ZARNET_ASSET_DIR, assets_, fs::copy_options::recursive);
    const fs::perms file = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read;
    const fs::perms folder =
        file | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(scratch_.path(), folder);
    for (const auto& entry : fs::recursive_directory_iterator(scratch_.path())) {
      fs::permissions(entry.path(), entry.is_directory() ? folder : file);
    }
    engine::FileUtils::getInstance().setAssetRoot(assets_);
  }
  void asRoot() {
    if (::geteuid() == 0) ::setfsuid(0);
  }

  // A returning player's save, closed cleanly, then made read-only as asked.
  void readOnlySave(fs::perms file, fs::perms dir) {
    returningPlayer();
    store().close();
    fs::permissions(savePath(), file);
    fs::permissions(folder(), dir);
    asPlayer();
  }

  // Whether the player (not root) is refused writes in the folder.
  bool writesRefused() {
    const std::string probe = folder() + "/probe";
    const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
  }

  void allowWrites() {
    asRoot();
    // As a player would: the save and the files beside it.
    fs::permissions(folder(), fs::perms::all);
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::error_code ec;
      fs::permissions(savePath() + suffix, fs::perms::all, ec);
    }
    asPlayer();
  }

  std::string mounted_;
  testing_support::TempDir scratch_;
  std::string assets_;
};

struct ReadOnlyCase {
  const char* name;
  bool folder;  // the folder is read-only, else the file
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlySaveTest : public SaveMediaTest,
                         public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlySaveTest, KeepsTheGameAndSavesOnceWritable) {
  const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms x = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  const bool folderOnly = GetParam().folder;
  readOnlySave(folderOnly ? fs::perms::all : r, folderOnly ? r | x : fs::perms::all);
  if (folderOnly && !writesRefused()) GTEST_SKIP() << "permissions are not enforced here";
  EXPECT_TRUE(store().open(savePath())) << "a readable save is opened read-only";
  EXPECT_EQ(store().saveProblem(), Problem::READ_ONLY);
  launch();
  EXPECT_TRUE(driver().hasText("¥50,000")) << "the returning player's money";
  tapField(5);
  driver().advance(1.1);
  EXPECT_EQ(notice(), std::string(kNoticeStart) + "the save file cannot be written");
  EXPECT_EQ(inFile(savePath(), "current_money_key"), "50000");

  allowWrites();
  tapField(1);
  driver().advance(1.1);
  EXPECT_EQ(notice(), "");
  EXPECT_EQ(inFile(savePath(), "current_money_key"), money());
  EXPECT_EQ(inFile(savePath(), "tap_count_key"), "6");
}

INSTANTIATE_TEST_SUITE_P(Media, ReadOnlySaveTest,
                         ::testing::Values(ReadOnlyCase{"File", false},
                                           ReadOnlyCase{"Folder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The notice is not part of one screen: it goes along to every screen shown.
TEST_F(SaveMediaTest, TheNoticeFollowsTheRunningScreen) {
  const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  readOnlySave(r, fs::perms::all);
  ASSERT_TRUE(store().open(savePath()));
  launch();
  engine::Scene* home = engine::Director::getInstance().getRunningScene();
  const std::string shown = notice();
  ASSERT_EQ(shown.rfind(kNoticeStart, 0), 0u);
  driver().tap(277, 13);  // the history tab
  driver().advance(1);
  ASSERT_NE(engine::Director::getInstance().getRunningScene(), home);
  EXPECT_EQ(notice(), shown) << "on the history screen";
  driver().pressBack();
  driver().advance(1);
  EXPECT_EQ(notice(), shown) << "on the new home screen";
}

TEST_F(SaveMediaTest, ANewSaveInAReadOnlyFolderIsMadeOnceTheFolderIsWritable) {
  store().close();
  fs::remove(savePath());
  fs::permissions(folder(), fs::perms::owner_read | fs::perms::owner_exec);
  asPlayer();
  if (!writesRefused()) GTEST_SKIP() << "permissions are not enforced here";
  EXPECT_FALSE(store().open(savePath()));
  launch();
  driver().advance(1);
  EXPECT_EQ(notice().rfind(kNoticeStart, 0), 0u);
  allowWrites();
  driver().advance(61);  // the title screen writes as the opening runs
  store().flush();
  driver().stepFrames(1);
  EXPECT_EQ(notice(), "");
  ASSERT_TRUE(fs::exists(savePath()));
  EXPECT_EQ(inFile(savePath(), "key_is_enable_button_movie_ad"), "true") << "launch keys lost";
}

class SmallDiskTest : public SaveMediaTest {
 protected:
  // A 1 MB tmpfs holding the save; false when it cannot be mounted.
  bool mountSmallDisk() {
    const std::string mount = (fs::path(folder()) / "small").string();
    fs::create_directory(mount);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=1m") != 0) return false;
    mounted_ = mount;
    save_ = mount + "/save.db";
    return true;
  }
  void fill(const char* name, std::size_t bytes) {
    std::ofstream(mounted_ + "/" + name, std::ios::binary) << std::string(bytes, 'x');
  }
  std::string save_;
};

TEST_F(SmallDiskTest, TheJournalDoesNotFillANearlyFullDisk) {
  if (!mountSmallDisk()) GTEST_SKIP() << "cannot mount a small tmpfs (needs root)";
  ASSERT_TRUE(store().open(save_));
  returningPlayer();
  fill("filler", 600 * 1024);  // about 400 KB left
  launch();
  for (int i = 0; i < 300; ++i) tapField(1);  // 300 commits
  driver().advance(1.1);
  EXPECT_EQ(store().saveProblem(), Problem::NONE) << "the journal filled the disk";
  EXPECT_LE(fs::file_size(save_ + "-wal"), 300u * 1024u);
  EXPECT_EQ(inFile(save_, "tap_count_key"), "300");
}

TEST_F(SmallDiskTest, AFullDiskAtLaunchKeepsTheGameAndSavesOnceThereIsRoom) {
  if (!mountSmallDisk()) GTEST_SKIP() << "cannot mount a small tmpfs (needs root)";
  ASSERT_TRUE(store().open(save_));
  returningPlayer();
  store().close();
  fill("filler", 2 * 1024 * 1024);  // stops when the disk is full
  EXPECT_TRUE(store().open(save_));
  EXPECT_EQ(store().saveProblem(), Problem::DISK_FULL);
  launch();
  EXPECT_TRUE(driver().hasText("¥50,000")) << "the returning player's money";
  tapField(5);
  driver().advance(1.1);
  EXPECT_EQ(notice(), std::string(kNoticeStart) + "the disk is full");
  EXPECT_EQ(inFile(save_, "current_money_key"), "50000");
  EXPECT_EQ(integrityOf(save_), "ok");

  fs::remove(mounted_ + "/filler");
  tapField(1);
  driver().advance(1.1);
  EXPECT_EQ(notice(), "");
  EXPECT_EQ(inFile(save_, "current_money_key"), money());
  EXPECT_EQ(inFile(save_, "tap_count_key"), "6");
}

// A chapter writes nothing for as long as it is read: what was earned before
// it reaches the file soon after the disk has room, not when the chapter ends.
TEST_F(SmallDiskTest, UnsavedProgressReachesTheFileDuringAChapterOnceThereIsRoom) {
  if (!mountSmallDisk()) GTEST_SKIP() << "cannot mount a small tmpfs (needs root)";
  ASSERT_TRUE(store().open(save_));
  returningPlayer();
  store().close();
  fill("filler", 2 * 1024 * 1024);
  EXPECT_TRUE(store().open(save_));
  launch();
  tapField(5);
  driver().advance(1.1);
  ASSERT_EQ(notice(), std::string(kNoticeStart) + "the disk is full");
  store().setIntegerForKey("for_story_action_id_key", 1);
  store().setBoolForKey("is_first_show_story_key", false);
  engine::Director::getInstance().pushScene(StoryScene::createScene());
  driver().advance(2);

  fs::remove(mounted_ + "/filler");
  driver().advance(3);
  EXPECT_EQ(notice(), "");
  EXPECT_EQ(inFile(save_, "tap_count_key"), "5");
  EXPECT_EQ(inFile(save_, "current_money_key"), money());
}

// Another process holds the write lock while the game starts and plays.
TEST_F(SaveMediaTest, AnotherProcessHoldingTheLockDelaysNothing) {
  returningPlayer();
  int toChild[2], fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    char byte = 0;
    if (sqlite3_open_v2(savePath().c_str(), &db, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      _exit(3);
    }
    if (::write(fromChild[1], "l", 1) != 1 || ::read(toChild[0], &byte, 1) != 1) _exit(4);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(fromChild[0], &byte, 1), 1) << "the lock holder did not start";

  launch();
  EXPECT_TRUE(driver().hasText("¥50,000"));
  tapField(5);
  driver().advance(1.1);
  EXPECT_EQ(notice(), std::string(kNoticeStart) + "another program is using the save file");
  EXPECT_EQ(inFile(savePath(), "current_money_key"), "50000");

  ASSERT_EQ(::write(toChild[1], "u", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  tapField(1);
  driver().advance(1.1);
  EXPECT_EQ(notice(), "");
  EXPECT_EQ(inFile(savePath(), "current_money_key"), money());
  EXPECT_EQ(inFile(savePath(), "tap_count_key"), "6");
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
}

}  // namespace
}  // namespace save_testing
