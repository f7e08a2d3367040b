/*
 * Supplies the story screen with fixed data for its chapters: how many pages each has, and which
 * speaker, picture or cut changes on which phase. Both tables are compile-time constants, and a
 * check during the build holds the change list to the order that the binary search in
 * findPhaseChange depends on. The story screen asks for the row of a chapter and phase, then
 * passes its enum values to the key and picture functions, where nullptr means that the screen
 * keeps what it shows. Nothing here changes at run time, so the functions can be called in any
 * order.
 */
#include "scenes/story/story_chapters.h"

#include <algorithm>
#include <array>

namespace story {
namespace {

using enum Speaker;
using enum Chara;
using enum Cut;
using enum Special;
// Showing is one-way: kShow makes the character picture visible, while kNoShow leaves its
// visibility as it is and hides nothing. Rows that go on to set cut or special must spell the
// value out, because the fields are filled by position.
constexpr bool kShow = true;
constexpr bool kNoShow = false;

// Pages with text, indexed by chapter number. The phase after the last page ends the chapter:
// chapter 4 has 12 pages, so taps play phases 2 to 12 as text and phase 13 as the ending. If
// kChapterCount grew without a new entry here, std::array would fill the gap with 0 pages.
constexpr std::array<int, kChapterCount> kPages = {26, 15, 21, 20, 12, 24, 25, 24,
                                                   22, 24, 19, 21, 21, 20, 31, 14};

// {chapter, phase, speaker, character picture, show, cut, special}, sorted by
// chapter and phase.
constexpr PhaseChange kChanges[] = {
    {0, 4, Heroin, Heroin1, kShow},
    {0, 5, Hero},
    {0, 7, SameSpeaker, Father},
    {0, 9, SameSpeaker, Heroin1},
    {0, 13, Heroin},
    {0, 16, Hero},
    {0, 17, Heroin},
    {0, 18, Hero},
    {0, 20, SameSpeaker, Heroin4},
    {0, 21, SameSpeaker, Heroin1},
    {0, 22, Heroin},
    {0, 23, Hero},

    {1, 4, Heroin, Heroin1, kShow, CutOn},
    {1, 5, Hero},
    {1, 6, Heroin},
    {1, 7, Hero},
    {1, 8, Heroin},
    {1, 9, Hero},
    {1, 10, Heroin, Heroin4, kNoShow, CutOff},
    {1, 11, Hero},
    {1, 12, Heroin},
    {1, 13, SameSpeaker, Heroin5},
    {1, 14, SameSpeaker, Heroin1},
    {1, 15, SameSpeaker, Heroin2},

    {2, 4, Heroin, Heroin1, kShow},
    {2, 5, Hero},
    {2, 6, Heroin, Heroin3},
    {2, 7, Hero},
    {2, 8, Heroin, SameChara, kNoShow, CutOn},
    {2, 11, Hero},
    {2, 12, Heroin, Heroin4, kNoShow, CutOff},
    {2, 13, SameSpeaker, Heroin5},
    {2, 14, SameSpeaker, Heroin2},
    {2, 15, Hero},
    {2, 18, Heroin, Heroin1},
    {2, 20, SameSpeaker, Heroin4},
    {2, 21, Hero},

    {3, 4, Heroin, Heroin1, kShow},
    {3, 5, Hero},
    {3, 6, Heroin, Heroin4},
    {3, 7, Hero},
    {3, 8, Heroin, SameChara, kNoShow, CutOn},
    {3, 10, Hero},
    {3, 11, Heroin},
    {3, 12, Hero},
    {3, 13, Heroin, Heroin5, kNoShow, CutOff},
    {3, 14, Hero},
    {3, 16, Heroin, Heroin1},
    {3, 19, Hero},

    {4, 2, Hero},
    {4, 3, SameSpeaker, SameChara, kNoShow, CutOn},
    {4, 4, Heroin},
    {4, 5, Hero},
    {4, 6, Heroin},
    {4, 7, Hero},
    {4, 9, Heroin, Heroin5, kNoShow, CutOff},
    {4, 12, Hero},

    {5, 2, Heroin, Heroin1, kShow},
    {5, 3, Hero},
    {5, 4, Heroin},
    {5, 5, Hero},
    {5, 6, Heroin},
    {5, 7, Hero},
    {5, 8, Heroin, SameChara, kNoShow, CutOn},
    {5, 9, Hero},
    {5, 10, Heroin},
    {5, 11, SameSpeaker, SameChara, kNoShow, CutOff},
    {5, 12, Hero},
    {5, 14, Heroin},
    {5, 15, SameSpeaker, Heroin4},
    {5, 16, Hero},
    {5, 18, Heroin},
    {5, 20, SameSpeaker, Heroin6},
    {5, 22, SameSpeaker, Heroin3},
    {5, 24, Hero},

    {6, 2, Heroin, Heroin3, kShow},
    {6, 3, Hero},
    {6, 5, Heroin, Heroin5},
    {6, 6, Hero},
    {6, 7, DogUnnamed},
    {6, 8, Heroin, SameChara, kNoShow, CutOn},
    {6, 9, DogUnnamed, Heroin4},
    {6, 10, Hero},
    {6, 13, Heroin},
    {6, 14, Hero},
    {6, 15, DogUnnamed},
    {6, 16, Heroin},
    {6, 17, SameSpeaker, SameChara, kNoShow, CutOff},
    {6, 18, Hero},
    {6, 19, Heroin},
    {6, 20, Dog},
    {6, 21, Heroin},
    {6, 22, SameSpeaker, Heroin5},
    {6, 23, Hero},
    {6, 24, Heroin},
    {6, 25, Hero},

    {7, 2, Heroin, Heroin1, kShow},
    {7, 3, SameSpeaker, SameChara, kNoShow, SameCut, Background2},
    {7, 4, Hero},
    {7, 6, Heroin, SameChara, kNoShow, CutOn},
    {7, 9, Dog},
    {7, 10, Heroin},
    {7, 11, Hero},
    {7, 12, Heroin},
    {7, 13, Hero},
    {7, 14, Heroin},
    {7, 15, Hero},
    {7, 17, Heroin},
    {7, 18, SameSpeaker, SameChara, kNoShow, CutOff},
    {7, 19, SameSpeaker, Heroin2},
    {7, 20, Hero},

    {8, 2, Heroin, Heroin1, kShow},
    {8, 4, Hero},
    {8, 5, SameSpeaker, SameChara, kNoShow, CutOn},
    {8, 6, Dog},
    {8, 7, Heroin},
    {8, 8, Hero},
    {8, 9, Heroin},
    {8, 10, Dog},
    {8, 12, Heroin},
    {8, 13, SameSpeaker, Heroin5},
    {8, 14, SameSpeaker, SameChara, kNoShow, CutOff},
    {8, 15, Hero},
    {8, 16, Heroin},
    {8, 17, Hero},
    {8, 18, Heroin},
    {8, 20, Hero},

    {9, 2, Heroin, Heroin1, kShow},
    {9, 3, Hero},
    {9, 4, Heroin, Heroin5},
    {9, 5, Hero},
    {9, 9, Heroin},
    {9, 10, Hero, SameChara, kNoShow, CutOn},
    {9, 11, Heroin},
    {9, 13, Hero},
    {9, 16, Heroin},
    {9, 18, Hero},
    {9, 19, Heroin},
    {9, 20, Hero, Heroin4, kNoShow, CutOff},

    {10, 2, Heroin, Heroin1, kShow},
    {10, 3, Hero, SameChara, kNoShow, CutOn},
    {10, 4, Heroin},
    {10, 5, Hero},
    {10, 6, Heroin},
    {10, 7, Hero},
    {10, 9, Heroin},
    {10, 10, Hero},
    {10, 11, Heroin, SameChara, kNoShow, CutOff},
    {10, 12, Hero},
    {10, 13, Heroin},
    {10, 14, SameSpeaker, Heroin3},
    {10, 15, SameSpeaker, Heroin5},
    {10, 16, Hero},

    {11, 2, Hero},
    {11, 3, Heroin},
    {11, 4, Hero},
    {11, 5, Heroin},
    {11, 6, Hero},
    {11, 7, Heroin, Heroin1},
    {11, 8, Hero},
    {11, 9, Heroin},
    {11, 10, Hero},
    {11, 11, SameSpeaker, SameChara, kNoShow, CutOn},
    {11, 12, Heroin},
    {11, 13, Hero},
    {11, 15, Heroin},
    {11, 16, Hero},
    {11, 17, Heroin, Heroin5, kNoShow, CutOff},
    {11, 18, Hero},
    {11, 20, Heroin},
    {11, 21, Hero},

    {12, 2, Hero},
    {12, 3, Heroin},
    {12, 6, Hero},
    {12, 7, SameSpeaker, SameChara, kNoShow, CutOn},
    {12, 8, Heroin},
    {12, 9, Hero},
    {12, 10, Heroin},
    {12, 13, Hero},
    {12, 15, Heroin},
    {12, 17, Hero},
    {12, 18, Heroin, Heroin5, kNoShow, CutOff},
    {12, 19, Hero},

    {13, 2, Heroin, Heroin1, kShow},
    {13, 3, Hero, SameChara, kNoShow, CutOn},
    {13, 7, Heroin},
    {13, 9, Hero},
    {13, 12, Heroin, SameChara, kNoShow, CutOff},
    {13, 14, Hero},
    {13, 15, Heroin},
    {13, 16, Hero},

    {14, 2, Heroin, SameChara, kNoShow, CutOn},
    {14, 3, Hero},
    {14, 4, Heroin},
    {14, 5, Hero},
    {14, 9, Heroin, Heroin1, kShow, CutOff},
    {14, 11, SameSpeaker, Heroin3},
    {14, 14, Hero},
    {14, 21, SameSpeaker, SameChara, kNoShow, SameCut, EndingMusic},
    {14, 22, Heroin, Heroin6},
    {14, 23, Hero},
    {14, 24, Heroin, Heroin3},
    {14, 25, Hero},
    {14, 27, Heroin},
    {14, 28, Hero},
    {14, 29, Heroin, SameChara, kNoShow, CutOn},

    {15, 2, SameSpeaker, SameChara, kNoShow, CutOn, WhiteCoverFade},
    {15, 3, Hero},
    {15, 7, Heroin},
    {15, 9, Hero},
    {15, 10, Heroin},
    {15, 11, Hero},
    {15, 12, Heroin},
    {15, 13, Hero},
    {15, 14, Heroin},
};

constexpr bool sortedAndInRange() {
  for (std::size_t i = 0; i < std::size(kChanges); ++i) {
    const auto& change = kChanges[i];
    // This test must come first, since the chapter indexes kPages in the next one.
    if (change.chapter >= kChapterCount) return false;
    // The ending phase is refused because proceedChapter ends the chapter there without looking
    // for a row. Chapter 1 has 15 pages, so a row for phase 15 passes and one for phase 16 fails.
    if (change.phase < kFirstPhase || change.phase >= kPages[change.chapter] + 1) return false;
    if (i > 0) {
      const auto& previous = kChanges[i - 1];
      if (previous.chapter > change.chapter) return false;
      // Equal phases fail as well: the search stops at the first match, so a second row for the
      // same phase would never be applied.
      if (previous.chapter == change.chapter && previous.phase >= change.phase) return false;
    }
  }
  return true;
}
// A misplaced row stops the build here; otherwise the search could miss it and the change would
// silently not happen during play.
static_assert(sortedAndInRange(),
              "phase changes must be sorted and lie before each chapter's last phase");

}  // namespace

// An unknown chapter counts as 0 pages, which puts lastPhase at 1, below kFirstPhase, so no phase
// passes the range test in proceedChapter.
int pageCount(int chapter) {
  if (chapter < 0 || chapter >= kChapterCount) return 0;
  return kPages[static_cast<std::size_t>(chapter)];
}

// Finds the first row that does not come before the wanted place, then accepts it only if it is an
// exact hit. For chapter 0, phase 6 the search stops at the row for phase 7, so the result is
// nullptr. The pointer leads into the constant table: it stays valid for the whole run and must
// not be freed.
const PhaseChange* findPhaseChange(int chapter, int phase) {
  const auto* end = std::end(kChanges);
  // lower_bound insists on a value to compare with, but the wanted chapter and phase reach the
  // comparison through its capture, so the empty PhaseChange is only a placeholder.
  const auto* found = std::lower_bound(
      std::begin(kChanges), end, PhaseChange{},
      [chapter, phase](const PhaseChange& change, const PhaseChange&) {
        return change.chapter < chapter || (change.chapter == chapter && change.phase < phase);
      });
  // The end test has to come before the others, because end must not be read. The search gets
  // there when the wanted place lies after the last row, such as chapter 15, phase 15.
  if (found == end || found->chapter != chapter || found->phase != phase) return nullptr;
  return found;
}

// Gives the key of a localized text, not the name itself; the caller looks it up.
char const* speakerKey(Speaker speaker) {
  switch (speaker) {
    case Hero:
      return "story_chara_name_hero";
    case Heroin:
      return "story_chara_name_heroin";
    case Dog:
      return "story_chara_name_dog";
    case DogUnnamed:
      return "story_chara_name_dog_unnamed";
    case SameSpeaker:
      break;
  }
  return nullptr;
}

// All these pictures go into the same sprite, so the father replaces the heroine until a later row
// names her again, as phases 7 and 9 of chapter 0 do.
char const* charaPicture(Chara chara) {
  switch (chara) {
    case Heroin1:
      return "event/story/story_heroin_1.png";
    case Heroin2:
      return "event/story/story_heroin_2.png";
    case Heroin3:
      return "event/story/story_heroin_3.png";
    case Heroin4:
      return "event/story/story_heroin_4.png";
    case Heroin5:
      return "event/story/story_heroin_5.png";
    case Heroin6:
      return "event/story/story_heroin_6.png";
    case Father:
      return "event/story/story_father.png";
    case SameChara:
      break;
  }
  return nullptr;
}

// Chapters up to 7 start with the first picture, 8 to 10 with the second and later ones with the
// third. Chapter 7 changes to the second picture on its own at phase 3, through Background2.
char const* backgroundPicture(int chapter) {
  if (chapter >= 8 && chapter <= 10) return "event/story/story_bg_2.jpg";
  if (chapter >= 11) return "event/story/story_bg_3.jpg";
  return "event/story/story_bg_1.jpg";
}

}  // namespace story
