// Failing writes, syncs, locks and opens under the real game: play goes on,
// the notice shows, the file keeps its last whole state, and the first save
// after the fault writes everything earned since.
#include <ostream>

#include "tests/desktop/save_game_fixture.h"
#include "tests/support/faulty_vfs.h"

namespace save_testing {
namespace {

using testing_support::Fault;
using testing_support::FaultOp;
using testing_support::FaultyVfs;

struct FaultCase {
  const char* name;
  Fault fault;
  bool noticeWhileFailing;  // still shown after twenty more taps
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SaveFaultTest : public SaveGameFixture, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void SetUp() override {
    FaultyVfs::install();  // before the fixture opens the store
    SaveGameFixture::SetUp();
  }
  void TearDown() override {
    FaultyVfs::disarm();
    SaveGameFixture::TearDown();
  }
};

TEST_P(SaveFaultTest, PlayGoesOnAndTheNextSaveAfterTheFaultWritesEverything) {
  const FaultCase& c = GetParam();
  returningPlayer();
  launch();
  tapField(3);
  driver().advance(1.1);
  const std::string before = money();
  ASSERT_EQ(inFile(savePath(), "current_money_key"), before);
  ASSERT_EQ(notice(), "");

  FaultyVfs::arm(c.fault, savePath());
  tapField(20);
  driver().advance(1.1);
  EXPECT_GT(FaultyVfs::failures(), 0) << "the fault never fired";
  EXPECT_GT(std::stoull(money()), std::stoull(before)) << "play stopped";
  EXPECT_EQ(integrityOf(savePath()), "ok");
  if (c.noticeWhileFailing) {
    EXPECT_EQ(notice().rfind(kNoticeStart, 0), 0u) << "no notice while nothing is saved";
    EXPECT_EQ(inFile(savePath(), "current_money_key"), before) << "the old save changed";
  }

  FaultyVfs::disarm();
  tapField(1);
  driver().advance(1.1);
  EXPECT_EQ(store().saveProblem(), engine::Settings::SaveProblem::NONE);
  EXPECT_EQ(notice(), "") << "the notice outlived the fault";
  EXPECT_FALSE(store().hasUnsavedWrites());
  EXPECT_EQ(inFile(savePath(), "current_money_key"), money());
  EXPECT_EQ(inFile(savePath(), "tap_count_key"), store().getStringForKey("tap_count_key"));
  EXPECT_EQ(integrityOf(savePath()), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaultTest,
    ::testing::Values(
        FaultCase{"FullOnce", {FaultOp::WRITE, 1, false, SQLITE_FULL}, false},
        FaultCase{"FullFromThenOn", {FaultOp::WRITE, 1, true, SQLITE_FULL}, true},
        FaultCase{"IoErrorOnce", {FaultOp::WRITE, 2, false, SQLITE_IOERR_WRITE}, false},
        FaultCase{"IoErrorFromThenOn", {FaultOp::WRITE, 1, true, SQLITE_IOERR_WRITE}, true},
        FaultCase{"BusyOnce", {FaultOp::LOCK, 1, false, SQLITE_BUSY}, false},
        FaultCase{"BusyFromThenOn", {FaultOp::LOCK, 1, true, SQLITE_BUSY}, true}),
    [](const auto& info) { return std::string(info.param.name); });

using SaveSyncFaultTest = SaveFaultTest;

// Commits never sync; checkpoints do. A checkpoint whose sync fails (in the
// background or when the game closes) leaves the save whole.
TEST_F(SaveSyncFaultTest, FailedSyncsOfCheckpointsLoseNothing) {
  returningPlayer();
  launch();
  FaultyVfs::arm({FaultOp::SYNC, 1, true, SQLITE_IOERR_FSYNC}, savePath());
  tapField(80);  // more WAL than one checkpoint's worth
  driver().advance(1.1);
  const std::string shown = money();
  const std::string taps = store().getStringForKey("tap_count_key");
  store().close();
  EXPECT_GT(FaultyVfs::failures(), 0) << "no sync was tried";
  FaultyVfs::disarm();
  EXPECT_EQ(integrityOf(savePath()), "ok");
  EXPECT_EQ(inFile(savePath(), "current_money_key"), shown);
  EXPECT_EQ(inFile(savePath(), "tap_count_key"), taps);
}

using SaveOpenFaultTest = SaveFaultTest;

// A save that cannot be opened at launch is never written over: the progress
// in it is unseen, so writing the fresh game would bury it.
TEST_F(SaveOpenFaultTest, ASaveThatCannotBeOpenedIsLeftAloneAndTheNoticeShows) {
  returningPlayer();
  store().close();
  const std::string before = inFile(savePath(), "current_money_key").value_or("");
  ASSERT_EQ(before, "50000");
  FaultyVfs::arm({FaultOp::OPEN, 1, true, SQLITE_CANTOPEN}, savePath());
  EXPECT_FALSE(store().open(savePath()));
  launch();
  tapField(3);
  driver().advance(1.1);
  EXPECT_EQ(notice().rfind(kNoticeStart, 0), 0u);
  FaultyVfs::disarm();
  tapField(3);
  driver().advance(1.1);
  EXPECT_EQ(inFile(savePath(), "current_money_key"), before);
  EXPECT_EQ(integrityOf(savePath()), "ok");
}

}  // namespace
}  // namespace save_testing
