/*
 * Checks how string tables are parsed, chosen by language and reported when something is missing,
 * and the split() and trim() helpers. Each fixture test makes its own temp folder the asset root,
 * writes tables there and looks keys up through LocalizedString(). The loaded table, language and
 * search paths are program-wide, so SetUp() puts them back to a known start, and a test must reset
 * the strings before another table can replace a loaded one.
 */
#include "text/localized_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/files.h"
#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace {

class LocalizedStringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetLocalizedStrings();
    clearMissingStringKeys();
    useLanguage("en");
    engine::FileUtils::getInstance().setAssetRoot(dir_.path().string());
    // Cleared because a lookup adds its language's folder to the search paths, where it would stay
    // for the next test.
    engine::FileUtils::getInstance().setSearchPaths({});
  }
  void TearDown() override { resetLocalizedStrings(); }

  static void useLanguage(char const* code) {
    engine::setPlatformConfig(engine::PlatformConfig{engine::Platform::DESKTOP, code, false});
  }
  // Replaces the whole table. Binary mode keeps line ends such as "\r\n" exactly as the test gives
  // them.
  void writeStrings(std::string const& folder, std::string const& content) {
    std::filesystem::create_directories(dir_.path() / folder);
    std::ofstream(dir_.path() / folder / "Localizable.strings", std::ios::binary) << content;
  }

  testing_support::TempDir dir_;
};

TEST_F(LocalizedStringTest, ParsesTheStringsFormat) {
  writeStrings("en.lproj",
               "\"A\" = \"1\";\n"
               "\"B\"=\"2\";\n"
               "\"A\" = \"again\";\n"          // a duplicate keeps the first value
               "\"EMPTY\" = \"\";\n"           // an empty value is a value
               "no equals sign here;\n"        // ignored
               "\r\n\t'SINGLE' = 'quoted' ;"   // white space and single quotes trimmed
               "\"IN\" = \"say \"hi\" now\";"  // inner quotes stay
               "\"EQ\" = \"x=y\";"             // only the text up to a second "=" is used
               "// note\n\"K\" = \"v\";"       // a comment joins the key
               ";;\"LAST\" = \"utf8 ✓\"");     // empty pieces; no final ";"
  struct Case {
    char const *key, *value;
  };
  // Trimming works only on the ends of a piece, so the key after the comment keeps its inner
  // quote. The value "x=y" is cut at its second "=", which leaves x.
  Case const cases[] = {
      {"A", "1"},
      {"B", "2"},
      {"EMPTY", ""},
      {"SINGLE", "quoted"},
      {"IN", "say \"hi\" now"},
      {"EQ", "x"},
      {"// note\n\"K", "v"},
      {"LAST", "utf8 ✓"},
  };
  for (Case const& c : cases) EXPECT_STREQ(LocalizedString(c.key, "<fallback>"), c.value) << c.key;
  // The comment became part of the key, so plain K is unknown.
  EXPECT_STREQ(LocalizedString("K", "<fallback>"), "<fallback>");
  EXPECT_STREQ(LocalizedString("no equals sign here", "<fallback>"), "<fallback>");
}

TEST_F(LocalizedStringTest, ValuesStayAtTheSameAddressAndMissingKeysAreRecorded) {
  writeStrings("en.lproj", "\"BUTTON_CLOSE\" = \"Close\";");
  char const* first = LocalizedString("BUTTON_CLOSE", "");
  // Compares addresses, not text: a repeated lookup must return the same pointer, and a missing
  // key the caller's own fallback pointer.
  EXPECT_EQ(LocalizedString("BUTTON_CLOSE", ""), first);
  char const* fallback = "";
  EXPECT_EQ(LocalizedString("NOT_THERE", fallback), fallback);
  LocalizedString("NOT_THERE", "");
  EXPECT_EQ(missingStringKeys(), (std::set<std::string>{"NOT_THERE"}));
  clearMissingStringKeys();
  EXPECT_TRUE(missingStringKeys().empty());
}

TEST_F(LocalizedStringTest, LanguageChoosesTheFolder) {
  struct Case {
    char const *code, *folder;
  };
  Case const cases[] = {
      {"ko", "ko.lproj"},
      {"zh-Hant", "zh-Hant-TW.lproj"},
      {"zh-Hans", "zh-Hans-CN.lproj"},
      {"zh", "zh.lproj"},
      {"es", "es.lproj"},
      {"ja", "en.lproj"},
      {"fr", "en.lproj"},
      {"en", "en.lproj"},
  };
  // Each table holds its own folder name, so the value found tells which file was read. ja and fr
  // expect the English one.
  for (Case const& c : cases)
    writeStrings(c.folder, std::string("\"WHO\" = \"") + c.folder + "\";");
  for (Case const& c : cases) {
    resetLocalizedStrings();
    // The folder of the language before is still in the search paths and could be found first.
    engine::FileUtils::getInstance().setSearchPaths({});
    useLanguage(c.code);
    EXPECT_STREQ(LocalizedString("WHO", ""), c.folder) << c.code;
  }
}

TEST_F(LocalizedStringTest, MissingFileGivesFallbackAndRetriesOnEveryCall) {
  EXPECT_STREQ(LocalizedString("A", ""), "");
  EXPECT_STREQ(LocalizedString("A", "fb"), "fb");
  auto const& paths = engine::FileUtils::getInstance().getSearchPaths();
  // Even a lookup that found no table has added the language's folder.
  EXPECT_NE(std::find(paths.begin(), paths.end(), "en.lproj"), paths.end());
  writeStrings("en.lproj", "");  // empty counts as missing
  EXPECT_STREQ(LocalizedString("A", "fb"), "fb");
  writeStrings("en.lproj", "\"A\" = \"found\";");
  // No reset is needed after a failed load; only a successful one ends the retries.
  EXPECT_STREQ(LocalizedString("A", "fb"), "found");
  // Loaded once: later edits of the file are not seen.
  writeStrings("en.lproj", "\"A\" = \"changed\";");
  EXPECT_STREQ(LocalizedString("A", "fb"), "found");
}

// A missing table, or a key it lacks, shows the fallback and says so once.
TEST_F(LocalizedStringTest, MissingTableAndKeysAreLoggedOnce) {
  std::vector<std::string> lines;
  // The sink holds a reference to lines, so it is removed below before the assertion that can
  // leave the test early.
  engine::setLogSink(
      [&](std::string const& tag, std::string const& line) { lines.push_back(tag + ": " + line); });
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(LocalizedString("A", "fb"), "fb");
  writeStrings("en.lproj", "\"A\" = \"found\";");
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(LocalizedString("A", "fb"), "found");
    EXPECT_STREQ(LocalizedString("GONE", "gone fb"), "gone fb");
  }
  engine::setLogSink(nullptr);
  // Nine lookups leave three lines: one for the table, one for A while it was missing, one for
  // GONE.
  ASSERT_EQ(lines.size(), 3u);
  // rfind from position 0 tests for a prefix, so the line may go on after the path.
  EXPECT_EQ(lines[0].rfind("FILEIO: missing or empty string table en.lproj/Localizable.strings", 0),
            0u)
      << lines[0];
  EXPECT_EQ(lines[1], "TEXT: missing string key A; showing its fallback");
  EXPECT_EQ(lines[2], "TEXT: missing string key GONE; showing its fallback");
}

TEST(Split, DropsEmptyPiecesAndTrimsTheRest) {
  using List = std::vector<std::string>;
  EXPECT_EQ(split("a;b;c", ";"), (List{"a", "b", "c"}));
  // Emptiness is judged before trimming: nothing between two separators is dropped, while a quoted
  // blank is kept and trimmed to "".
  EXPECT_EQ(split(";;a;;b;", ";"), (List{"a", "b"}));
  EXPECT_EQ(split(" \"x\" ; ' ' ;", ";"), (List{"x", ""}));  // a blank piece stays, empty
  EXPECT_EQ(split("", ";"), List{});
  EXPECT_EQ(split("k = v = w", "="), (List{"k", "v", "w"}));
}

TEST(Trim, RemovesTheSetFromBothEnds) {
  char const* set = " \t\v\r\n\"'";
  EXPECT_EQ(trim("\n\t \"key\" ", set), "key");
  // Quotes inside the text stay, even doubled ones.
  EXPECT_EQ(trim("'it''s'", set), "it''s");
  // Text made up wholly of characters from the set trims to an empty string.
  EXPECT_EQ(trim(" \"' \r\n", set), "");
  EXPECT_EQ(trim("", set), "");
  EXPECT_EQ(trim("a", set), "a");
}

}  // namespace
