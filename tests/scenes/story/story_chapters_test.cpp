// Walks every chapter from its first page to its ending and checks each phase
// against a transcription of the chapter scripts made apart from the game's
// own table.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scenes/story/story_fixture.h"

namespace testing_support {
namespace {

// One chapter's script. The last phase comes right after the last page, so lastPhase is pages + 1;
// the walk relies on this and checks it at its end.
struct ChapterScript {
  int pages;
  int lastPhase;
  const char* changes;  // "phase mark, mark; phase mark; ..."
};

// Indexed by chapter number. A mark holds until a later one replaces it: chapter 4 with "2 H; 3
// cut on; 4 W" has the hero speak in phases 2 and 3, the cut picture appear in phase 3 and the
// heroine take over in phase 4.
const ChapterScript kScripts[16] = {
    {26, 27,
     "4 heroin_1, show, W; 5 H; 7 father; 9 heroin_1; 13 W; 16 H; 17 W; 18 H; 20 heroin_4; 21 "
     "heroin_1; 22 W; 23 H"},
    {15, 16,
     "4 cut on, W, heroin_1, show; 5 H; 6 W; 7 H; 8 W; 9 H; 10 cut off, W, heroin_4; 11 H; 12 W; "
     "13 heroin_5; 14 "
     "heroin_1; 15 heroin_2"},
    {21, 22,
     "4 heroin_1, show, W; 5 H; 6 heroin_3, W; 7 H; 8 cut on, W; 11 H; 12 cut off, heroin_4, W; 13 "
     "heroin_5; 14 "
     "heroin_2; 15 H; 18 heroin_1, W; 20 heroin_4; 21 H"},
    {20, 21,
     "4 heroin_1, show, W; 5 H; 6 heroin_4, W; 7 H; 8 cut on, W; 10 H; 11 W; 12 H; 13 cut off, "
     "heroin_5, W; 14 H; "
     "16 heroin_1, W; 19 H"},
    {12, 13, "2 H; 3 cut on; 4 W; 5 H; 6 W; 7 H; 9 cut off, heroin_5, W; 12 H"},
    {24, 25,
     "2 heroin_1, show, W; 3 H; 4 W; 5 H; 6 W; 7 H; 8 cut on, W; 9 H; 10 W; 11 cut off; 12 H; 14 "
     "W; 15 heroin_4; 16 "
     "H; 18 W; 20 heroin_6; 22 heroin_3; 24 H"},
    {25, 26,
     "2 heroin_3, show, W; 3 H; 5 heroin_5, W; 6 H; 7 U; 8 cut on, W; 9 heroin_4, U; 10 H; 13 W; "
     "14 H; 15 U; 16 W; "
     "17 cut off; 18 H; 19 W; 20 D; 21 W; 22 heroin_5; 23 H; 24 W; 25 H"},
    {24, 25,
     "2 heroin_1, show, W; 3 special; 4 H; 6 cut on, W; 9 D; 10 W; 11 H; 12 W; 13 H; 14 W; 15 H; "
     "17 W; 18 cut off; "
     "19 heroin_2; 20 H"},
    {22, 23,
     "2 heroin_1, show, W; 4 H; 5 cut on; 6 D; 7 W; 8 H; 9 W; 10 D; 12 W; 13 heroin_5; 14 cut off; "
     "15 H; 16 W; 17 "
     "H; 18 W; 20 H"},
    {24, 25,
     "2 heroin_1, show, W; 3 H; 4 heroin_5, W; 5 H; 9 W; 10 cut on, H; 11 W; 13 H; 16 W; 18 H; 19 "
     "W; 20 heroin_4, "
     "cut off, H"},
    {19, 20,
     "2 heroin_1, show, W; 3 cut on, H; 4 W; 5 H; 6 W; 7 H; 9 W; 10 H; 11 cut off, W; 12 H; 13 W; "
     "14 heroin_3; 15 "
     "heroin_5; 16 H"},
    {21, 22,
     "2 H; 3 W; 4 H; 5 W; 6 H; 7 heroin_1, W; 8 H; 9 W; 10 H; 11 cut on; 12 W; 13 H; 15 W; 16 H; "
     "17 cut off, "
     "heroin_5, W; 18 H; 20 W; 21 H"},
    {21, 22,
     "2 H; 3 W; 6 H; 7 cut on; 8 W; 9 H; 10 W; 13 H; 15 W; 17 H; 18 heroin_5, cut off, W; 19 H"},
    {20, 21, "2 heroin_1, show, W; 3 cut on, H; 7 W; 9 H; 12 cut off, W; 14 H; 15 W; 16 H"},
    {31, 32,
     "2 cut on, W; 3 H; 4 W; 5 H; 9 heroin_1, show, cut off, W; 11 heroin_3; 14 H; 21 special; 22 "
     "heroin_6, W; 23 "
     "H; 24 heroin_3, W; 25 H; 27 W; 28 H; 29 W, cut on"},
    {14, 15, "2 special, cut on; 3 H; 7 W; 9 H; 10 W; 11 H; 12 W; 13 H; 14 W"},
};

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  // A text that is empty or all blanks has no first character to cut from, and substr would throw
  // on npos.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Each part is trimmed at its ends only, so "cut on, W" gives "cut on" and "W" with the inner
// blank kept.
std::vector<std::string> splitOn(const std::string& text, char delimiter) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, delimiter);) parts.push_back(trimmed(part));
  return parts;
}

// phase -> its marks
std::map<int, std::vector<std::string>> parseChanges(const char* changes) {
  std::map<int, std::vector<std::string>> result;
  for (const auto& entry : splitOn(changes, ';')) {
    // The first blank ends the phase number; later blanks belong to the marks, as in "4 cut on,
    // W".
    const auto space = entry.find(' ');
    const int phase = std::stoi(entry.substr(0, space));
    // A phase written twice would keep just its later marks, so all marks of a phase belong in one
    // entry.
    result[phase] = splitOn(entry.substr(space + 1), ',');
  }
  return result;
}

// What the screen should show. One instance is carried through the whole chapter, so anything a
// phase's marks do not mention is expected to stay as it was.
struct ScreenState {
  std::string background, speaker, chara, cut, page;
  bool charaVisible = false;
  bool cutVisible = false;
};

// Gives the screen of phase 1, before the first tap; the script's changes begin at phase 2 or
// later.
ScreenState startingState(int chapter) {
  ScreenState state;
  // Chapters 0 to 7 start on the first background, 8 to 10 on the second and 11 to 15 on the
  // third.
  state.background = chapter <= 7    ? "event/story/story_bg_1.jpg"
                     : chapter <= 10 ? "event/story/story_bg_2.jpg"
                                     : "event/story/story_bg_3.jpg";
  state.chara = chapter == 11 ? "event/story/story_heroin_3.png" : "event/story/story_heroin_1.png";
  // In the other chapters the character stays hidden until a "show" mark, and chapter 15 has none.
  state.charaVisible = chapter == 4 || chapter == 11 || chapter == 12;
  state.speaker = chapter == 11 || chapter == 12 || chapter == 15 ? "story_chara_name_heroin"
                                                                  : "story_chara_name_hero";
  // Chapters 0 and 15 have no cut picture of their own: chapter 0 never shows one, and chapter 15
  // replaces it in the phase that turns it on.
  state.cut = chapter >= 1 && chapter <= 14
                  ? "event/story/story_cut_" + std::to_string(chapter) + ".jpg"
                  : "event/story/story_cut_1.jpg";
  state.page = "story_" + std::to_string(chapter) + "_1";
  return state;
}

void applyMark(int chapter, const std::string& mark, ScreenState& state) {
  static const std::map<std::string, std::string> kSpeakers = {
      {"H", "story_chara_name_hero"},
      {"W", "story_chara_name_heroin"},
      {"D", "story_chara_name_dog"},
      {"U", "story_chara_name_dog_unnamed"}};
  // Speaker letters are tried first; what is left is a character picture, a visibility switch or a
  // chapter's special change.
  if (auto it = kSpeakers.find(mark); it != kSpeakers.end()) {
    state.speaker = it->second;
  } else if (mark.rfind("heroin_", 0) == 0) {
    // The mark is part of the file name: "heroin_4" becomes "event/story/story_heroin_4.png".
    state.chara = "event/story/story_" + mark + ".png";
  } else if (mark == "father") {
    state.chara = "event/story/story_father.png";
  } else if (mark == "show") {
    state.charaVisible = true;
  } else if (mark == "cut on" || mark == "cut off") {
    // Only visibility changes here; the picture itself stays, even while hidden.
    state.cutVisible = mark == "cut on";
  } else if (mark == "special" && chapter == 7) {
    // "special" depends on the chapter: 7 changes the background, while 14 and 15 change the cut
    // picture without showing it.
    state.background = "event/story/story_bg_2.jpg";
  } else if (mark == "special" && chapter == 14) {
    state.cut = "event/story/story_bg_ending.jpg";
  } else if (mark == "special" && chapter == 15) {
    state.cut = "event/story/story_bg_extra.jpg";
  } else {
    // FAIL returns from this function only; the HasFailure assertion in the walk then stops the
    // test.
    FAIL() << "unknown mark '" << mark << "' in chapter " << chapter;
  }
}

class StoryChapterWalk : public StoryFixture, public ::testing::WithParamInterface<int> {
 protected:
  void expectScreen(const ScreenState& want, int chapter, int phase) {
    // The loop reaches the checks below many times, so the trace tells which chapter and phase a
    // failure belongs to.
    SCOPED_TRACE("chapter " + std::to_string(chapter) + " phase " + std::to_string(phase));
    // The fixture's string table gives each text as its own key, so labels can be compared with
    // keys directly.
    EXPECT_EQ(label("StoryMainLabel")->getString(), want.page);
    EXPECT_EQ(label("StoryCharaName")->getString(), want.speaker);
    EXPECT_PRED2(endsWith, picture("StoryChara"), want.chara);
    EXPECT_EQ(sprite("StoryChara")->isVisible(), want.charaVisible);
    EXPECT_PRED2(endsWith, picture("storyCutIllust"), want.cut);
    EXPECT_EQ(sprite("storyCutIllust")->isVisible(), want.cutVisible);
    EXPECT_PRED2(endsWith, picture("StoryBackground"), want.background);
  }
};

TEST_P(StoryChapterWalk, EveryPhaseMatchesTheScript) {
  const int chapter = GetParam();
  const ChapterScript& script = kScripts[chapter];
  const auto changes = parseChanges(script.changes);
  // The map is sorted, so rbegin holds the latest change. The loop stops before lastPhase and
  // would silently skip a change placed there.
  ASSERT_LT(changes.rbegin()->first, script.lastPhase)
      << "a change lies on or after the last phase";

  pushChapter(chapter, /*firstShowing=*/false);
  ScreenState want = startingState(chapter);
  expectScreen(want, chapter, 1);

  // Each tap advances one phase. In chapter 4, with lastPhase 13, the loop covers phases 2 to 12.
  for (int phase = 2; phase < script.lastPhase; ++phase) {
    tapStory();
    if (auto it = changes.find(phase); it != changes.end()) {
      for (const auto& mark : it->second) applyMark(chapter, mark, want);
    }
    // The page text changes in every phase, so it needs no mark in the script.
    want.page = "story_" + std::to_string(chapter) + "_" + std::to_string(phase);
    expectScreen(want, chapter, phase);
    // The state carries over, so one wrong phase would make the later ones fail as well.
    ASSERT_FALSE(testing::Test::HasFailure()) << "stopped at the first wrong phase";
  }
  EXPECT_EQ(want.page, "story_" + std::to_string(chapter) + "_" + std::to_string(script.pages));

  // The last phase shows no text of its own and leads back to the screen below.
  tapStory();
  // want is left unchanged on purpose: the last page must still be showing.
  expectScreen(want, chapter, script.lastPhase);
  // One wait serves all chapters, so it must outlast the slowest replay ending.
  wait(3.7);
  EXPECT_TRUE(backOnBase());
  EXPECT_EQ(sceneCount(), 1u);
}

// The upper end of Range is exclusive, giving 0 to 15 to match the 16 scripts.
INSTANTIATE_TEST_SUITE_P(AllChapters, StoryChapterWalk, ::testing::Range(0, 16),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Test names may hold only letters, digits and underscores, and must
                           // differ within the suite.
                           return "Chapter" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace testing_support
