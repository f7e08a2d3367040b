// The pacing simulator: a model player must be able to finish the game with
// the game's own rules, repeatably, and the command writes what it promises.
#include "desktop/pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using desktop::pacing::Milestone;
using desktop::pacing::MilestoneKind;
using desktop::pacing::Profile;
using desktop::pacing::Result;

// Binary mode keeps the line ends as they were written. A file that was never made reads as an
// empty string, so the checks on its content fail rather than crash.
std::string slurp(const std::string& path) {
  std::stringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}

// Keeps the order of the milestones in the result, which lets callers check what came first and
// last before they sort.
std::vector<int> idsOf(const Result& result, MilestoneKind kind) {
  std::vector<int> ids;
  for (const Milestone& m : result.milestones) {
    if (m.kind == kind) ids.push_back(m.id);
  }
  return ids;
}

TEST(PacingTest, AnAlwaysActivePlayerFinishesEverythingWithNothingWrapping) {
  const Result result = desktop::pacing::simulate(Profile{});
  ASSERT_TRUE(result.finished);
  // The message after a passing check is not evaluated, so front() runs only when there is a fault
  // to show.
  EXPECT_TRUE(result.faults.empty()) << result.faults.front();

  std::vector<int> chapters = idsOf(result, MilestoneKind::CHAPTER);
  ASSERT_EQ(chapters.size(), 16u);
  EXPECT_EQ(chapters.front(), 0);
  // First and last are checked in the order reached. The sort below then throws that order away to
  // show that each id from 0 to 15 came exactly once.
  EXPECT_EQ(chapters.back(), 15) << "the last chapter opens last";
  std::sort(chapters.begin(), chapters.end());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(chapters[i], i);

  // Every rank-up once, each action's in rank order.
  const std::vector<int> rankups = idsOf(result, MilestoneKind::RANKUP);
  // Fourteen actions with three rank-ups each, to ranks 2, 3 and 4.
  ASSERT_EQ(rankups.size(), 42u);
  for (int action = 1; action <= 14; ++action) {
    std::vector<int> ranks;
    for (int id : rankups) {
      // A rank-up's id is the action times ten plus the new rank: 144 is action 14 reaching rank
      // 4. The ranks are left unsorted so that one out of order fails.
      if (id / 10 == action) ranks.push_back(id % 10);
    }
    EXPECT_EQ(ranks, (std::vector<int>{2, 3, 4})) << "action " << action;
  }

  // Achievements may come in any order, so only the sorted ids are compared, 1 to 50 without gap
  // or repeat.
  std::vector<int> achievements = idsOf(result, MilestoneKind::ACHIEVEMENT);
  std::sort(achievements.begin(), achievements.end());
  ASSERT_EQ(achievements.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(achievements[i], i + 1);

  std::int64_t last = 0;
  for (const Milestone& m : result.milestones) {
    // Equal times are allowed, as several milestones can fall on the same second.
    EXPECT_GE(m.calendarSeconds, last);
    EXPECT_EQ(m.activeSeconds, m.calendarSeconds) << "never away";
    last = m.calendarSeconds;
  }
  for (const auto& s : result.samples) EXPECT_LE(s.level, 999999u);
}

TEST(PacingTest, ASessionPlayerIsRepeatableAndPlaysOnlyInSessions) {
  Profile profile;
  profile.sessionsPerDay = 8;
  profile.minutesPerSession = 10;
  profile.seed = 17;
  const Result first = desktop::pacing::simulate(profile);
  const Result again = desktop::pacing::simulate(profile);
  ASSERT_TRUE(first.finished);
  EXPECT_TRUE(first.faults.empty());
  // Must stop the test on a mismatch, because the loop below indexes both lists by the first one's
  // size.
  ASSERT_EQ(first.milestones.size(), again.milestones.size());
  for (std::size_t i = 0; i < first.milestones.size(); ++i) {
    EXPECT_EQ(first.milestones[i].id, again.milestones[i].id);
    EXPECT_EQ(first.milestones[i].calendarSeconds, again.milestones[i].calendarSeconds);
  }
  // Eight sessions a day start 86400 / 8 = 10800 seconds apart. A milestone at 21700 seconds lies
  // in the third session (21700 / 10800 + 1 = 3), so at most 1800 seconds were played, and it came
  // 100 seconds into that session.
  for (const Milestone& m : first.milestones) {
    // Started sessions times ten minutes bound the time played.
    const std::int64_t sessions = m.calendarSeconds / 10800 + 1;
    EXPECT_LE(m.activeSeconds, sessions * 600);
    // Reached inside a session (a date begun at its end may run a few seconds over).
    EXPECT_LE(m.calendarSeconds % 10800, 600 + 11) << m.calendarSeconds;
  }
  // Ten minutes in every three hours is one eighteenth of the time, so a tenth leaves room for a
  // run that ends partway through a session.
  EXPECT_LT(first.activeSeconds, first.calendarSeconds / 10);
}

TEST(PacingTest, TheCommandWritesItsTablesAndPlot) {
  testing_support::TempDir dir;
  const std::string milestones = dir.file("m.csv"), series = dir.file("s.csv"),
                    plot = dir.file("p.svg");
  ASSERT_EQ(desktop::pacing::runPacing({"--sessions", "4x15", "--seed", "3", "--milestones",
                                        milestones, "--csv", series, "--svg", plot}),
            0);
  const std::string table = slurp(milestones);
  // Searching backwards from position 0 can match only at the very start, so this is a "starts
  // with" test.
  EXPECT_EQ(table.rfind("kind,id,calendar_s,active_s\n", 0), 0u);
  // The header and one line for each chapter, rank-up and achievement, with the last line ended
  // too.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 1 + 16 + 42 + 50);
  // The leading newline ties the match to the start of a row; 144 is the last action's top rank.
  EXPECT_NE(table.find("\nrankup,144,"), std::string::npos);
  EXPECT_EQ(slurp(series).rfind("calendar_s,active_s,money,income,tap_income,level\n", 0), 0u);
  const std::string svg = slurp(plot);
  EXPECT_EQ(svg.rfind("<svg", 0), 0u);
  EXPECT_NE(svg.find("<polyline"), std::string::npos);
  EXPECT_NE(svg.find("</svg>\n"), std::string::npos);

  const std::vector<std::vector<std::string>> bad = {{"--sessions", "8"},
                                                     {"--sessions", "0x10"},
                                                     {"--sessions", "100x60"},
                                                     {"--profile", "lazy"},
                                                     {"--taps-per-second", "-1"},
                                                     {"--seed", "1.5"},
                                                     {"--days"},
                                                     {"--svg"},
                                                     {"--frobnicate", "1"}};
  for (const auto& args : bad) {
    EXPECT_EQ(desktop::pacing::runPacing(args), 2) << args.front();
  }
  // What the refusal says, and one file named for two reports.
  const std::string same = dir.file("same.csv");
  // Both pairs must deduce to the same type for the braced list to work: the vector is spelled
  // out, and the literals decay to const char* despite their different lengths.
  for (const auto& [args, says] :
       {std::pair{std::vector<std::string>{"--bogus"}, "unknown option --bogus"},
        std::pair{std::vector<std::string>{"--csv", same, "--svg", same},
                  "each need a file of their own"}}) {
    // Capturing has to start before the command runs, and reading the captured text ends it, so
    // each round needs its own pair of calls.
    testing::internal::CaptureStderr();
    EXPECT_EQ(desktop::pacing::runPacing(args), 2) << args.front();
    EXPECT_NE(testing::internal::GetCapturedStderr().find(says), std::string::npos) << says;
  }
  // The clash of names is refused before either report is opened for writing.
  EXPECT_FALSE(std::filesystem::exists(same));
}

}  // namespace
