// The built zarnet killed with SIGKILL while a first purchase's chapter plays,
// then started again on the same save: the chapter shows from its first page.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/save_file.h"
#include "text/localized_string.h"

namespace {

using testing_support::Outcome;

// The text as the game's string table gives it, so the test finds pages by key and holds no
// wording of its own.
std::string L(const char* key) { return LocalizedString(key, ""); }

// Runs the real program as a separate process on the fixture's save. `start` returns while the
// program is still running, and `finish` waits for it and collects its output. Both build file
// names from the tag, so a run needs the same tag in both calls and a different one from other
// runs.
class StoryKillTest : public testing_support::GameFixture {
 protected:
  std::string file(const std::string& name) const { return dir_.file(name); }

  pid_t start(const std::string& script, const std::string& now, const std::string& tag) {
    const std::string path = file(tag + ".txt");
    // The temporary stream closes at the end of this statement, so the script is completely
    // written before the program opens it.
    std::ofstream(path) << script;
    return testing_support::startProgram(
        {std::string(ZARNET_BINARY_DIR) + "/zarnet", "--headless", "--no-jvm", "--save", savePath(),
         "--now", now, "--script", path},
        file(tag + ".out"), file(tag + ".err"), ZARNET_TEST_EMULATOR);
  }
  Outcome finish(pid_t pid, const std::string& tag) {
    return testing_support::finishProgram(pid, file(tag + ".out"), file(tag + ".err"));
  }

  testing_support::TempDir dir_;
};

TEST_F(StoryKillTest, TheNextStartShowsTheChapterAKillCutShort) {
  store().setBoolForKey("is_not_first_now_key", true);
  store().setBoolForKey("key_is_first_wake_setting_music", true);
  store().setStringForKey("play_spot_stamina_key", "3");
  store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
  store().setStringForKey("current_money_key", "100000");
  store().setStringForKey("total_money_key", "100000");
  store().setStringForKey("action_count_key_1", "5");
  // The game is another process, so the store is closed first and the file is left to it.
  store().close();

  // Jobs tab, the second job's row, Buy; two pages read, then it plays on
  // until the kill.
  const pid_t game = start(
      "wait 1\ntap 43 30\nwait 0.3\ntap 160 85\nwait 0.3\ntap 256 111\nwait 1.5\n"
      "tap 160 40\nwait 0.3\ntap 160 40\nwait 0.3\ntexts\nwait 1000000\n",
      "1700000000", "first");
  ASSERT_GT(game, 0);
  const std::string third = L("story_2_3");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Reads the output file while the game is still writing it. The third page's text shows that two
  // pages have been turned; the deadline keeps a game that never gets there from hanging the test.
  while (testing_support::slurp(file("first.out")).find(third) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    usleep(20 * 1000);
  }
  ::kill(game, SIGKILL);
  const Outcome killed = finish(game, "first");
  // 128 + 9 = 137 is the usual code for a death by SIGKILL. Any other code would mean the game had
  // ended by itself before the kill.
  ASSERT_EQ(killed.code, 128 + SIGKILL) << killed.err;
  ASSERT_NE(killed.out.find(third), std::string::npos) << killed.out << killed.err;

  // Started 100 seconds later by the game's clock and without a single tap, so the chapter has to
  // open on its own.
  const Outcome next = finish(start("wait 1.5\ntexts\nquit\n", "1700000100", "next"), "next");
  ASSERT_EQ(next.code, 0) << next.err;
  EXPECT_NE(next.out.find(L("story_2_1")), std::string::npos) << next.out;
  EXPECT_EQ(next.out.find(L("ACTION")), std::string::npos) << "home shows under the chapter";
  // The purchase survived the kill and was counted once. A missing key reads as empty text and
  // fails the comparison.
  EXPECT_EQ(testing_support::inFile(savePath(), "action_count_key_2").value_or(""), "1");
}

}  // namespace
