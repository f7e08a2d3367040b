// Asset files through the search paths, and the debug log.
#include "engine/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

// Puts the same file name in three folders with different contents, so the text read back tells
// which folder won.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write("image/hd/a.png", "hd");
    write("image/a.png", "sd");
    write("a.png", "root");
    write("only_root.txt", "r");
    write("fonts/f.ttf", "font");
    files().setAssetRoot(dir.path().string());
    // FileUtils is a singleton, so the paths and recorded misses of an earlier test have to be
    // cleared here.
    files().setSearchPaths({});
    files().clearMissedFiles();
  }
  void write(const std::string& name, const std::string& content) {
    const auto path = dir.path() / name;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // any lookup.
    std::ofstream(path) << content;
  }
  FileUtils& files() { return FileUtils::getInstance(); }
  std::string root() const { return dir.path().string(); }
  testing_support::TempDir dir;
};

TEST_F(FilesTest, SearchPathsInOrderThenTheRoot) {
  EXPECT_EQ(files().fullPathForFilename("a.png"), root() + "/a.png");
  files().addSearchPath("image/hd");
  files().addSearchPath("image");
  EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{"image/hd", "image"}));
  EXPECT_EQ(files().fullPathForFilename("a.png"), root() + "/image/hd/a.png");
  EXPECT_EQ(files().getStringFromFile("a.png"), "hd");
  EXPECT_EQ(files().getStringFromFile("only_root.txt"), "r");  // the root stays last

  files().setSearchPaths({"image"});  // replaces the list
  // "image/hd" is no longer in the list, so the copy in "image" wins.
  EXPECT_EQ(files().getStringFromFile("a.png"), "sd");
  files().setSearchPaths({root() + "/fonts"});  // absolute paths work too
  EXPECT_EQ(files().getStringFromFile("f.ttf"), "font");
  // The search path would give fonts/fonts/f.ttf, which does not exist, so the asset root supplies
  // the file.
  EXPECT_EQ(files().getStringFromFile("fonts/f.ttf"), "font");
}

TEST_F(FilesTest, AbsentFilesAndAbsoluteNames) {
  // This lookup and the read below miss the same name, which leaves a single entry in the recorded
  // set.
  EXPECT_EQ(files().fullPathForFilename("nope.png"), "");
  EXPECT_EQ(files().getStringFromFile("nope.png"), "");
  EXPECT_FALSE(files().isFileExist("probe.png"));
  EXPECT_TRUE(files().isFileExist("a.png"));
  EXPECT_FALSE(files().isFileExist("image"));  // a directory is no file
  // lookups that miss are recorded for the asset checks; probes are not
  EXPECT_EQ(files().getMissedFiles(), (std::set<std::string>{"nope.png"}));

  const std::string absolute = root() + "/image/a.png";
  files().addSearchPath("image/hd");
  // An absolute name skips the search paths; otherwise the copy in image/hd could have won.
  EXPECT_EQ(files().fullPathForFilename(absolute), absolute);
  EXPECT_EQ(files().fullPathForFilename(root() + "/missing"), "");
}

TEST_F(FilesTest, LookupsAreRememberedUntilThePathsChange) {
  EXPECT_EQ(files().fullPathForFilename("late.png"), "");
  EXPECT_TRUE(files().isFileExist("only_root.txt"));
  write("late.png", "new");
  // Both names were looked up before the disk changed, so each has a remembered answer that is now
  // out of date.
  std::filesystem::remove(dir.path() / "only_root.txt");
  // Neither the miss nor the hit goes back to the disk.
  EXPECT_EQ(files().fullPathForFilename("late.png"), "");
  EXPECT_TRUE(files().isFileExist("only_root.txt"));
  EXPECT_EQ(files().getMissedFiles(), (std::set<std::string>{"late.png"}));

  const std::uint64_t generation = files().lookupGeneration();
  files().setSearchPaths({});  // the same list: nothing forgotten
  EXPECT_EQ(files().lookupGeneration(), generation);
  files().addSearchPath("image");
  // A real change of the list moves the generation and forgets hits and misses alike, so both
  // lookups below see the disk as it is.
  EXPECT_NE(files().lookupGeneration(), generation);
  EXPECT_EQ(files().fullPathForFilename("late.png"), root() + "/late.png");
  EXPECT_FALSE(files().isFileExist("only_root.txt"));

  EXPECT_FALSE(files().isFileExist("later.png"));
  write("image/later.png", "x");
  EXPECT_FALSE(files().isFileExist("later.png"));
  // Forgets the remembered answers without touching the paths, for files that appear while the
  // program runs.
  files().purgeCachedEntries();
  EXPECT_TRUE(files().isFileExist("later.png"));
}

TEST(LogTest, LinesGoToTheSinkWithTheirTag) {
  std::vector<std::pair<std::string, std::string>> lines;
  // The sink refers to a local vector, so it must be removed before the test returns.
  setLogSink(
      [&](const std::string& tag, const std::string& line) { lines.emplace_back(tag, line); });
  log("main", "response code : %ld", 200L);
  // An empty message still reaches the sink as a line of its own.
  log("FILEIO", "%s", "");
  setLogSink(nullptr);
  log("main", "to stderr");  // restored: not captured
  EXPECT_EQ(lines, (std::vector<std::pair<std::string, std::string>>{
                       {"main", "response code : 200"}, {"FILEIO", ""}}));
}

}  // namespace
}  // namespace engine
