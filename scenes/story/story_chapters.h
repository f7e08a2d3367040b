// The sixteen story chapters as data: page counts and the changes each phase
// makes to the story screen besides its page text.
#pragma once

#include <cstdint>

namespace story {

constexpr int kChapterCount = 16;
// Every chapter's first tap plays this phase; page 1 is shown by the build.
constexpr int kFirstPhase = 2;

enum class Speaker : std::uint8_t { SameSpeaker, Hero, Heroin, Dog, DogUnnamed };
enum class Chara : std::uint8_t {
  SameChara,
  Heroin1,
  Heroin2,
  Heroin3,
  Heroin4,
  Heroin5,
  Heroin6,
  Father
};
enum class Cut : std::uint8_t { SameCut, CutOn, CutOff };
enum class Special : std::uint8_t {
  NoSpecial,
  Background2,     // the background turns to the second picture
  EndingMusic,     // ending music, and the ending picture behind the hidden cut
  WhiteCoverFade,  // the white cover fades away, the extra picture goes behind the cut
};

struct PhaseChange {
  std::uint8_t chapter = 0;
  std::uint8_t phase = 0;
  Speaker speaker = Speaker::SameSpeaker;
  Chara chara = Chara::SameChara;
  bool show = false;
  Cut cut = Cut::SameCut;
  Special special = Special::NoSpecial;
};

int pageCount(int chapter);
// The phase that shows no text and starts the chapter's ending.
inline int lastPhase(int chapter) { return pageCount(chapter) + 1; }
// The listed changes of a phase, or nullptr when it only changes the text.
const PhaseChange* findPhaseChange(int chapter, int phase);

char const* speakerKey(Speaker speaker);     // nullptr for SameSpeaker
char const* charaPicture(Chara chara);       // nullptr for SameChara
char const* backgroundPicture(int chapter);  // the starting background

}  // namespace story
