// The generated asset pack against what the game asks for: the string table's
// format and completeness (read through the game's own parser), the pictures'
// presence and sizes, the sounds and the tap sparkle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/label.h"
#include "engine/particles.h"
#include "engine/scene.h"
#include "game/value_manager.h"
#include "scenes/home/home_scene.h"
#include "tests/support/asset_keys.h"
#include "tests/support/game_fixture.h"
#include "text/localized_string.h"

namespace {

const std::string kPack = ZARNET_ASSET_DIR;
const char* const kMissing = "\x01missing";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Entry {
  int line;
  std::string key, value;
};

// A language the game can pick: the code a device reports, the folder in the
// pack and the committed table it is copied from.
struct Language {
  const char* code;
  const char* folder;
  const char* source;
};

const Language kLanguages[] = {
    {"en", "en.lproj", "en.lproj"},
    {"es", "es.lproj", "es.lproj"},
    {"ko", "ko.lproj", "ko.lproj"},
    {"zh-Hant-TW", "zh-Hant-TW.lproj", "zh-Hant-TW.lproj"},
    {"zh-Hans-CN", "zh-Hans-CN.lproj", "zh-Hans-CN.lproj"},
    {"zh", "zh.lproj", "zh-Hans-CN.lproj"},  // plain Chinese reads the simplified table
};

// Names the parameter in test output rather than dumping its bytes.
void PrintTo(const Language& language, std::ostream* out) { *out << language.folder; }

std::string tablePath(const char* folder) { return kPack + "/" + folder + "/Localizable.strings"; }

// The table's lines, each of which must be exactly "key" = "value"; with no
// quote, ';' or '=' inside the value (the parser would cut or glue there).
std::vector<Entry> tableEntries(const char* folder, std::vector<std::string>& problems) {
  std::vector<Entry> entries;
  std::istringstream in(readFile(tablePath(folder)));
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::size_t mid = line.find("\" = \"");
    bool ok = line.size() > 8 && line.front() == '"' && mid != std::string::npos &&
              line.compare(line.size() - 2, 2, "\";") == 0;
    std::string key = ok ? line.substr(1, mid - 1) : "";
    std::string value = ok ? line.substr(mid + 5, line.size() - 2 - (mid + 5)) : "";
    ok = ok && !key.empty() && key.find_first_of("\";= ") == std::string::npos &&
         value.find_first_of("\";=") == std::string::npos;
    if (!ok) {
      problems.push_back("line " + std::to_string(n) + ": " + line);
      continue;
    }
    entries.push_back({n, key, value});
  }
  return entries;
}

std::size_t codePoints(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Pixel size of a PNG (IHDR) or baseline/progressive JPEG (SOF marker).
bool imageSize(const std::string& path, int& w, int& h) {
  std::string d = readFile(path);
  auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(d[i]); };
  if (d.size() > 24 && d.compare(1, 3, "PNG") == 0) {
    w = (u8(16) << 24) | (u8(17) << 16) | (u8(18) << 8) | u8(19);
    h = (u8(20) << 24) | (u8(21) << 16) | (u8(22) << 8) | u8(23);
    return true;
  }
  if (d.size() < 4 || u8(0) != 0xFF || u8(1) != 0xD8) return false;
  for (std::size_t i = 2; i + 9 < d.size();) {
    if (u8(i) != 0xFF) return false;
    unsigned marker = u8(i + 1);
    std::size_t len = (u8(i + 2) << 8) | u8(i + 3);
    if (marker >= 0xC0 && marker <= 0xC3) {
      h = (u8(i + 5) << 8) | u8(i + 6);
      w = (u8(i + 7) << 8) | u8(i + 8);
      return true;
    }
    i += 2 + len;
  }
  return false;
}

// path → size in design units, from the committed manifest ("{a..b}" ranges
// expanded as the generator does).
std::map<std::string, std::pair<int, int>> manifestSizes() {
  std::map<std::string, std::pair<int, int>> out;
  std::istringstream in(readFile(std::string(ZARNET_SOURCE_DIR) + "/assets/pictures.manifest"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string path;
    int w = 0, h = 0;
    if (!(fields >> path) || path[0] == '#' || !(fields >> w >> h)) continue;
    int a = 0, b = 0;
    std::size_t lb = path.find('{'), rb = path.find('}');
    if (lb != std::string::npos &&
        std::sscanf(path.substr(lb, rb - lb + 1).c_str(), "{%d..%d}", &a, &b) == 2) {
      for (int n = a; n <= b; ++n)
        out[path.substr(0, lb) + std::to_string(n) + path.substr(rb + 1)] = {w, h};
    } else {
      out[path] = {w, h};
    }
  }
  return out;
}

// The game running with the device language of the parameter.
class StringTable : public testing_support::GameFixture,
                    public testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    engine::PlatformConfig config = engine::getPlatformConfig();
    config.language = GetParam().code;
    engine::setPlatformConfig(config);
    resetLocalizedStrings();  // a table loaded by an earlier case in this process
    engine::Label::setDefaultFont(ValueManager::getSystemFont());
  }
  std::vector<Entry> entries() {
    std::vector<std::string> problems;
    return tableEntries(GetParam().folder, problems);
  }
};

INSTANTIATE_TEST_SUITE_P(Languages, StringTable, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<Language>& info) {
                           std::string name = info.param.folder;
                           name.erase(name.find('.'));
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

TEST_P(StringTable, EveryLineIsOneWellFormedUniqueEntry) {
  std::vector<std::string> problems;
  std::vector<Entry> entries = tableEntries(GetParam().folder, problems);
  for (auto& p : problems) ADD_FAILURE() << "malformed " << p;
  std::map<std::string, int> seen;
  for (auto& e : entries)
    if (!seen.emplace(e.key, e.line).second)
      ADD_FAILURE() << "duplicate key " << e.key << " on lines " << seen[e.key] << " and "
                    << e.line;
  EXPECT_GT(entries.size(), 600u);
  EXPECT_EQ(readFile(tablePath(GetParam().folder)),
            readFile(std::string(ZARNET_SOURCE_DIR) + "/assets/" + GetParam().source +
                     "/Localizable.strings"))
      << "the pack holds a stale copy of the table";
}

// Every language carries exactly the English keys, in its own words: a text
// left in English (beyond names, marks and links) is a key not yet translated.
TEST_P(StringTable, SameKeysAsEnglishEachTranslated) {
  std::vector<std::string> problems;
  std::map<std::string, std::string> english;
  for (auto& e : tableEntries("en.lproj", problems)) english[e.key] = e.value;
  std::set<std::string> keys;
  for (auto& e : entries()) {
    keys.insert(e.key);
    auto found = english.find(e.key);
    if (found == english.end()) {
      ADD_FAILURE() << "key not in English: " << e.key;
    } else if (std::string(GetParam().code) != "en" && e.value == found->second &&
               e.value.size() >= 16 && e.value.find("https://") == std::string::npos) {
      ADD_FAILURE() << "still English: " << e.key << " = " << e.value;
    }
  }
  for (auto& [key, value] : english)
    if (!keys.count(key)) ADD_FAILURE() << "key missing: " << key;
}

TEST_P(StringTable, GameParserReadsEveryEntryExactly) {
  std::vector<std::string> problems;
  for (auto& e : tableEntries(GetParam().folder, problems)) {
    const char* got = LocalizedString(e.key.c_str(), kMissing);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, e.value.c_str()) << "key " << e.key;
  }
}

TEST_P(StringTable, EveryKeyTheGameUsesHasAText) {
  std::vector<std::string> missing;
  for (auto& key : testing_support::gameStringKeys()) {
    const char* got = LocalizedString(key.c_str(), kMissing);
    if (got == kMissing || got == nullptr) missing.push_back(key);
  }
  std::string list;
  for (auto& k : missing) list += " " + k;
  EXPECT_TRUE(missing.empty()) << missing.size() << " keys missing:" << list;
}

TEST_P(StringTable, StoryPagesMatchTheChaptersAndFitTheBubble) {
  const auto& pages = testing_support::storyPageCounts();
  for (int chapter = 0; chapter < 16; ++chapter) {
    std::string prefix = "story_" + std::to_string(chapter) + "_";
    for (int page = 1; page <= pages[chapter]; ++page) {
      std::string key = prefix + std::to_string(page);
      std::string text = LocalizedString(key.c_str(), "");
      EXPECT_FALSE(text.empty()) << key;
      EXPECT_LE(codePoints(text), 90u) << key << ": " << text;
    }
    // A page past the end would never be shown: the counts and the table disagree.
    std::string extra = prefix + std::to_string(pages[chapter] + 1);
    EXPECT_EQ(LocalizedString(extra.c_str(), kMissing), kMissing) << extra;
    EXPECT_EQ(LocalizedString((prefix + "0").c_str(), kMissing), kMissing) << prefix << "0";
  }
}

// Every text draws without a missing-glyph box in the pack's font of its
// language, the game font and the title's bare font name alike, and so do the
// characters the game composes into number texts.
TEST_P(StringTable, EveryCharacterHasAGlyphInThePacksFont) {
  const std::string names[] = {ValueManager::getSystemFont(), "GenShinGothic-Bold"};
  for (const std::string& name : names) {
    const std::string file = engine::Label::fontFileFor(name);
    EXPECT_EQ(file.rfind(kPack + "/fonts/", 0), 0u) << name << " draws with " << file;
    std::vector<std::string> texts = {"0123456789 ,.:%+-/x\u00d7\u00a5\u00a0\uff1a"};
    for (auto& e : entries()) texts.push_back(e.value);
    for (const std::string& text : texts) {
      for (char32_t c : engine::Label::charactersMissingFrom(name, text))
        ADD_FAILURE() << name << " has no U+" << std::hex << static_cast<unsigned>(c) << " of "
                      << text;
    }
  }
}

// Lines a text takes in a label of the language's game font at the given size
// and width (0: no fixed width, one line per line break).
int labelLines(const std::string& text, float size, float width) {
  const std::string font = ValueManager::getSystemFont();
  engine::Label* probe = engine::Label::createWithSystemFont("Ag", font, size);
  engine::Label* label =
      engine::Label::createWithSystemFont(text, font, size, engine::Size(width, 0));
  float line = probe->getContentSize().height;
  return line > 0 ? static_cast<int>(label->getContentSize().height / line + 0.5f) : 0;
}

// Every text fits the place its screen gives it: the width and size of its label
// and the lines there are room for before it runs into the next item.
TEST_P(StringTable, TextsFitTheirPlaces) {
  struct Place {
    std::string prefix;
    int first, last;
    float size, width;
    int maxLines;
    const char* where;
  };
  // Measured in the pack's own font, as the game draws it.
  ASSERT_EQ(engine::Label::fontFileFor(ValueManager::getSystemFont()).rfind(kPack + "/fonts/", 0),
            0u);
  // The measure itself works: a long text in a narrow label wraps.
  ASSERT_GE(labelLines("one two three four five six seven eight nine", 14, 60), 4);
  const auto& pages = testing_support::storyPageCounts();
  std::vector<Place> places = {
      {"tutorial_", 1, 25, 12, 210, 4, "tutorial bubble"},
      {"opening_", 0, 10, 14, 280, 3, "opening band"},
      {"PLAY_TEXT_START_", 1, 15, 14, 300, 2, "date bubble"},
      {"PLAY_SUCCESS_TEXT_", 1, 15, 14, 300, 1, "date line 1"},
      {"PLAY_SUCCESS_TEXT_LEVELUP_", 1, 15, 14, 300, 1, "date line 2"},
      {"PLAY_FAILED_TEXT_", 1, 2, 14, 300, 1, "date lines"},
      {"ACTION_DESCRIPTION_", 1, 14, 13, 280, 1, "action dialog"},
      {"PLAY_SPOT_DESCRIPTION_", 1, 15, 13, 280, 1, "play dialog"},
      {"PLAY_SPOT_DESCRIPTION_LOCKED_", 2, 15, 13, 280, 1, "play dialog"},
      {"ACHIEVEMENT_NAME_", 1, 50, 12, 180, 2, "achievement row"},
      {"story_unlock_action_", 1, 14, 14, 300, 2, "unlock text"},
      {"story_unlock_play_", 2, 15, 14, 300, 2, "unlock text"},
  };
  // The save-failure notice at 10 must fit the strip of each screen (text
  // width, strip height): the home header beside the coin at its narrowest,
  // the history screen beside the sound button, the achievement title row and
  // the full-width strip of the other screens.
  const std::pair<float, float> noticePlaces[] = {{142, 50}, {170, 44}, {258, 30}, {312, 30}};
  for (const char* key : {"SAVE_FAILED_DISK_ERROR", "SAVE_FAILED_DISK_FULL", "SAVE_FAILED_LOCKED",
                          "SAVE_FAILED_READ_ONLY"}) {
    std::string text = LocalizedString(key, "");
    EXPECT_FALSE(text.empty()) << key;
    for (auto [width, height] : noticePlaces) {
      engine::Label* label = engine::Label::createWithSystemFont(
          text, ValueManager::getSystemFont(), 10, engine::Size(width, 0));
      EXPECT_LE(label->getContentSize().height, height)
          << key << " overflows the save notice " << width << " wide: " << text;
    }
  }
  for (int chapter = 0; chapter < 16; ++chapter)
    places.push_back(
        {"story_" + std::to_string(chapter) + "_", 1, pages[chapter], 14, 290, 3, "story bubble"});
  for (auto& p : places) {
    for (int id = p.first; id <= p.last; ++id) {
      std::string key = p.prefix + std::to_string(id);
      std::string text = LocalizedString(key.c_str(), "");
      EXPECT_FALSE(text.empty()) << key;
      EXPECT_LE(labelLines(text, p.size, p.width), p.maxLines)
          << key << " overflows the " << p.where << ": " << text;
    }
  }
  // Captions on buttons and tabs must stay on one line within the picture
  // (the home screen draws the achievement tab's caption larger in the
  // narrower Chinese and Korean font).
  const std::string font = ValueManager::getSystemFont();
  const bool cjkFont = font == "fonts/mplus-1c-heavy.ttf";
  struct Caption {
    const char* key;
    float size, width;
  };
  const Caption captions[] = {
      {"BUTTON_CLOSE", 13, 84},
      {"BUTTON_ACTION", 13, 84},
      {"BUTTON_RANKUP", 13, 84},
      {"BUTTON_DO_RANKUP", 13, 84},
      {"BUTTON_USE", 13, 84},
      {"BUTTON_WATCH", 13, 84},
      {"BUTTON_REVIEW", 13, 84},
      {"BUTTON_PROCEED", 13, 56},
      {"BUTTON_NOT_CLEARED", 13, 86},
      {"BUTTON_PLAY", 13, 55},
      {"RANK_1", 10, 84},
      {"RANK_4", 10, 84},
      {"ACTION", 11, 66},
      {"PLAY", 11, 66},
      {"HISTORY", 11, 66},
      {"BUTTON_BACK", 11, 66},
      {"RECOVERY_ALL", 11, 66},
      {"BUTTON_ACHIEVEMENT", cjkFont ? 11.f : 9.f, 66},
      {"OF_DESCRIPTION", 13, 180},
      {"TG_DESCRIPTION", 13, 180},
      {"TG", 13, 120},
  };
  // Names and captions that share their line with something else: dialog
  // titles beside the share button, detail captions left of their values,
  // history totals left of the largest money figure, chapter titles left of
  // their badge.
  const std::pair<const char*, std::pair<int, int>> nameRanges[] = {{"ACTION_NAME_", {1, 14}},
                                                                    {"PLAY_SPOT_NAME_", {1, 15}}};
  std::vector<Caption> shared;
  std::vector<std::string> keys;
  for (auto& [prefix, range] : nameRanges)
    for (int id = range.first; id <= range.second; ++id)
      keys.push_back(prefix + std::to_string(id));
  for (auto& key : keys) shared.push_back({key.c_str(), 18, 205});
  // Money values can reach twenty digits; counts and percentages stay short.
  for (const char* key :
       {"MONEY", "COST", "CURRENT_RANKUP_BONUS", "NEXT_RANKUP_BONUS", "RANKUP_COST"})
    shared.push_back({key, 13, 110});
  for (const char* key :
       {"ACTION_COUNT", "UPDATE_LEVEL", "ENGAGED_PER_DETAIL", "CURRENT_EFFECT",
        "OF_POSSESSION_COUNT", "TG_POSSESSION_COUNT", "CURRENT_RANK", "RANKUP_LEVEL"})
    shared.push_back({key, 13, 235});
  for (const char* key : {"TOTAL_MONEY", "CLEAN_COUNT", "LOST_TOTAL_MONEY", "ACTION_GET_PER",
                          "RANKUP_COMPLETED_PER", "ARCHIVE_COMPLETED_PER"})
    shared.push_back({key, 11, 140});
  // Open chapters: the title ends before the number badge; locked ones before the lock.
  std::vector<std::string> titles, locked;
  for (int id = 0; id <= 15; ++id) titles.push_back("story_title_" + std::to_string(id));
  for (int id = 2; id <= 15; ++id)
    locked.push_back("PLAY_SPOT_DESCRIPTION_LOCKED_" + std::to_string(id));
  locked.push_back("story_title_15_locked");
  for (auto& key : titles) shared.push_back({key.c_str(), 13, 220});
  for (auto& key : locked) shared.push_back({key.c_str(), 13, 235});
  for (const Caption& c : shared) {
    engine::Label* label =
        engine::Label::createWithSystemFont(LocalizedString(c.key, ""), font, c.size);
    EXPECT_LE(label->getContentSize().width, c.width)
        << c.key << " runs into its neighbour: " << LocalizedString(c.key, "") << " "
        << label->getContentSize().width;
  }
  for (const Caption& c : captions) {
    engine::Label* label =
        engine::Label::createWithSystemFont(LocalizedString(c.key, ""), font, c.size);
    EXPECT_LE(label->getContentSize().width, c.width) << c.key;
  }
  // Rising messages are centred on their point (x on the 320-wide canvas) and
  // must stay on their dialog, which spans x 10 to 310.
  struct Rising {
    const char* key;
    float x;
  };
  const Rising rising[] = {
      {"BUTTON_CANT_ACTION", 160},  // over the action dialog's picture
      {"BUTTON_DO_ACTION", 160},
      {"BUTTON_CANT_RANKUP_BECAUSE_RANKMAX", 160},  // between rows and buttons
      {"BUTTON_CANT_RANKUP_BECAUSE_LESSLV", 160},
      {"BUTTON_CANT_RANKUP_BECAUSE_LESSMONEY", 160},
      {"BUTTON_DO_RANKUP", 160},
  };
  for (const Rising& r : rising) {
    engine::Label* label =
        engine::Label::createWithSystemFont(LocalizedString(r.key, ""), font, 18);
    label->enableOutline(engine::Color4B::BLACK, 3);
    EXPECT_LE(label->getContentSize().width, 2 * std::min(r.x - 10, 310 - r.x))
        << r.key << " runs off its dialog: " << LocalizedString(r.key, "");
  }
  // The welcome back holds the largest money figure in two lines of 300.
  EXPECT_LE(labelLines(HomeScene::awayMoneyText(18'446'744'073'709'551'615ULL), 16, 300), 2);
  // The rank-up dialog's title band names the job and its rank, 280 wide.
  for (int id = 1; id <= 14; ++id) {
    for (int rank = 1; rank <= 4; ++rank) {
      const std::string title =
          std::string(LocalizedString(("ACTION_NAME_" + std::to_string(id)).c_str(), "")) + " · " +
          LocalizedString(("RANK_" + std::to_string(rank)).c_str(), "");
      engine::Label* label = engine::Label::createWithSystemFont(title, font, 16);
      EXPECT_LE(label->getContentSize().width, 280) << title;
    }
  }
  driver().stepFrames(1);
}

// The history screen heads its totals and its chapters with these two words.
TEST_P(StringTable, HistorySectionsReadDifferently) {
  EXPECT_NE(LocalizedString("HISTORY", ""), LocalizedString("STORY", ""));
}

// A multiplier reads with the times sign everywhere, as the counts' "×2" do:
// no Latin x standing before a figure.
TEST_P(StringTable, MultipliersUseTheTimesSign) {
  for (auto& e : entries()) {
    const std::string& v = e.value;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
      const bool startsWord = i == 0 || !std::isalnum(static_cast<unsigned char>(v[i - 1]));
      if ((v[i] == 'x' || v[i] == 'X') && startsWord &&
          std::isdigit(static_cast<unsigned char>(v[i + 1]))) {
        ADD_FAILURE() << e.key << " = " << v;
      }
    }
  }
}

// Share texts are joined in 256-byte buffers: hash tag, " \n", the text (and for
// actions the largest possible money figure and a blank) must stay within 255
// bytes, and each must carry a link with the language placeholder.
TEST_P(StringTable, ShareTextsFitTheJoinBufferAndCarryALink) {
  std::string tag = LocalizedString("SHARE_HASH_TAG", "");
  const std::string biggest = "18,446,744,073,709,551,615";
  for (int id = 1; id <= 14; ++id) {
    std::string base = "SHARE_TEXT_ACTION_" + std::to_string(id);
    std::string front = LocalizedString((base + "_FRONT").c_str(), "");
    std::string rear = LocalizedString((base + "_REAR").c_str(), "");
    std::string text = tag + " \n" + front + biggest + " " + rear;
    EXPECT_LE(text.size(), 255u) << base;
    EXPECT_NE(rear.find("{language}"), std::string::npos) << base;
    EXPECT_NE(rear.find("{id}"), std::string::npos) << base;
  }
  for (int id = 1; id <= 15; ++id) {
    std::string key = "SHARE_TEXT_PLAY_" + std::to_string(id);
    std::string text = tag + " \n" + LocalizedString(key.c_str(), "");
    EXPECT_LE(text.size(), 255u) << key;
    EXPECT_NE(text.find("{language}"), std::string::npos) << key;
    EXPECT_NE(text.find("{id}"), std::string::npos) << key;
  }
}

TEST(AssetPackPictures, EveryManifestPictureIsInThePackAtTwicePixels) {
  auto sizes = manifestSizes();
  ASSERT_GT(sizes.size(), 200u);
  for (auto& [path, size] : sizes) {
    int w = 0, h = 0;
    if (!imageSize(kPack + "/image/hd/" + path, w, h)) {
      ADD_FAILURE() << "missing or unreadable " << path;
      continue;
    }
    EXPECT_EQ(w, 2 * size.first) << path;
    EXPECT_EQ(h, 2 * size.second) << path;
  }
}

// Pictures are the same in every language, so they carry no words: a caption
// or badge is a number, a mark or the game's name, and every text the player
// reads comes from the string table.
TEST(AssetPackPictures, NoPictureCarriesWords) {
  std::istringstream in(readFile(std::string(ZARNET_SOURCE_DIR) + "/assets/pictures.manifest"));
  std::string line;
  auto wordless = [](const std::string& text) {
    return text == "Zarnet" || text == "$n" ||
           std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c); });
  };
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t quote = line.find('"');
    if (quote != std::string::npos) {
      std::string caption = line.substr(quote + 1, line.rfind('"') - quote - 1);
      EXPECT_TRUE(wordless(caption)) << caption << " in: " << line.substr(0, line.find(' '));
    }
    std::size_t badge = line.find(" badge=");
    if (badge != std::string::npos) {
      std::string text = line.substr(badge + 7, line.find(' ', badge + 7) - badge - 7);
      EXPECT_TRUE(wordless(text)) << text << " in: " << line.substr(0, line.find(' '));
    }
  }
}

TEST(AssetPackPictures, EveryPictureTheGameLoadsIsInTheManifest) {
  auto sizes = manifestSizes();
  for (auto& path : testing_support::gamePicturePaths()) EXPECT_TRUE(sizes.count(path)) << path;
}

// Sizes the layouts depend on: what the screens place on these pictures has to
// land on them (see assets/SIZES.md).
TEST(AssetPackPictures, LayoutCriticalSizes) {
  auto sizes = manifestSizes();
  const std::map<std::string, std::pair<int, int>> expected = {
      {"common/bg.png", {320, 568}},
      {"home/header_status_box.png", {320, 62}},
      {"home/field/field_bg_0.png", {320, 330}},
      {"home/menu/view_action.png", {320, 295}},
      {"home/menu/view_play_0.png", {320, 295}},
      {"tab/tab_action.png", {70, 60}},
      {"tab/tab_play_3.png", {70, 60}},
      {"common/button_gray.png", {88, 42}},
      {"common/button_green.png", {88, 42}},
      {"home/action/view_action_act.png", {300, 330}},
      {"home/play/view_play_act.png", {300, 330}},
      {"home/view_common.png", {300, 240}},
      {"home/action/action_list_1_act.png", {300, 75}},
      {"home/play/play_list_1_act.png", {300, 75}},
      {"event/story/story_bubble.png", {320, 142}},
      {"achievement/button_reward.png", {88, 42}},
  };
  for (auto& [path, size] : expected) {
    ASSERT_TRUE(sizes.count(path)) << path;
    EXPECT_EQ(sizes[path], size) << path;
  }
}

TEST(AssetPackSounds, EverySoundIsARealMp3) {
  for (auto& path : testing_support::gameSoundPaths()) {
    std::string data = readFile(kPack + "/" + path);
    ASSERT_GT(data.size(), 200u) << path;
    auto b0 = static_cast<unsigned char>(data[0]), b1 = static_cast<unsigned char>(data[1]);
    bool id3 = data.compare(0, 3, "ID3") == 0;
    bool frameSync = b0 == 0xFF && (b1 & 0xE0) == 0xE0;
    EXPECT_TRUE(id3 || frameSync) << path << " is not MP3 data";
  }
}

using PackFixture = testing_support::GameFixture;

TEST_F(PackFixture, TapSparkleLoadsThroughTheSearchPaths) {
  engine::Scene* scene = engine::Scene::create();
  runScene(scene);
  engine::ParticleSystem* sparkle = engine::ParticleSystem::create("particle.plist");
  ASSERT_NE(sparkle, nullptr);
  scene->addChild(sparkle);
  driver().stepFrames(3);
  EXPECT_GT(sparkle->getParticleCount(), 0u);
  // A tap's sparkle is short: it is over within two seconds.
  driver().stepFrames(120);
  EXPECT_TRUE(sparkle->isFinished());
}

}  // namespace
