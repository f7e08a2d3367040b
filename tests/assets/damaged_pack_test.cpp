// The game over a damaged copy of its asset pack: a picture whose header claims
// 30000 x 30000, a 10 MB text, a picture, a key or the whole string table
// gone. The game plays on and the log names what is wrong, once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "tests/support/game_fixture.h"
#include "tests/support/saved_progress.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Damage {
  const char* name;
  void (*apply)(const fs::path& pack);
  const char* logged;  // what the log line says
};

std::string slurp(const fs::path& path) {
  std::stringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}

fs::path table(const fs::path& pack) { return pack / "en.lproj" / "Localizable.strings"; }

// The jobs tab's caption, shown on the home screen from the first frame.
void setJobsCaption(const fs::path& pack, const std::string& entry) {
  std::string text = slurp(table(pack));
  const std::string line = "\"ACTION\" = \"Jobs\";";
  const auto at = text.find(line);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, line.size(), entry);
  std::ofstream(table(pack), std::ios::binary) << text;
}

const Damage kDamages[] = {
    {"HugePictureHeader",
     [](const fs::path& pack) {
       // A real header (no pixels follow) claiming 30000 x 30000 RGBA.
       const unsigned char header[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0, 0,
                                       13,   'I',  'H', 'D', 'R',  0,    0,    0x75, 0x30, 0, 0,
                                       0x75, 0x30, 8,   6,   0,    0,    0,    0,    0,    0, 0};
       std::ofstream(pack / "image/hd/common/bg.png", std::ios::binary)
           .write(reinterpret_cast<const char*>(header), sizeof header);
     },
     "common/bg.png is 30000 x 30000 pixels"},
    {"HugeText",
     [](const fs::path& pack) {
       std::string huge;
       while (huge.size() < 10'000'000) huge += "Jobs ";
       setJobsCaption(pack, "\"ACTION\" = \"" + huge + "\";");
     },
     "label text of 9999999 bytes cut to 4096"},
    {"MissingPicture", [](const fs::path& pack) { fs::remove(pack / "image/hd/common/bg.png"); },
     "missing picture common/bg.png"},
    {"MissingKey", [](const fs::path& pack) { setJobsCaption(pack, ""); },
     "missing string key ACTION"},
    {"MissingTable", [](const fs::path& pack) { fs::remove(table(pack)); },
     "missing or empty string table en.lproj/Localizable.strings"},
};

class DamagedPackTest : public testing_support::GameFixture,
                        public ::testing::WithParamInterface<Damage> {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    pack_ = scratch_.path() / "pack";
    fs::copy(ZARNET_ASSET_DIR, pack_, fs::copy_options::recursive);
    GetParam().apply(pack_);
    engine::FileUtils::getInstance().setAssetRoot(pack_.string());
    engine::setLogSink([this](const std::string& tag, const std::string& line) {
      lines_.push_back("[" + tag + "] " + line);
    });
  }
  void TearDown() override {
    engine::setLogSink(nullptr);
    GameFixture::TearDown();
  }

  int linesWith(const std::string& text) const {
    int n = 0;
    for (const auto& line : lines_) n += line.find(text) != std::string::npos;
    return n;
  }

  testing_support::TempDir scratch_;
  fs::path pack_;
  std::vector<std::string> lines_;
  GameApplication app_;
};

TEST_P(DamagedPackTest, TheGamePlaysOnAndTheLogSaysWhatIsWrongOnce) {
  testing_support::returningPlayer();
  driver().launch(app_);
  driver().advance(1);
  ASSERT_NE(engine::Director::getInstance().getRunningScene(), nullptr);
  for (int i = 0; i < 5; ++i) {
    driver().tap(160, 450);  // the tap field
    driver().stepFrames(1);
  }
  // Every screen draws: home, history and home again.
  ASSERT_TRUE(driver().screenshot(scratch_.file("home.png")));
  driver().tap(277, 13);  // the history tab
  driver().advance(1);
  ASSERT_TRUE(driver().screenshot(scratch_.file("history.png")));
  driver().pressBack();
  driver().advance(1);
  ASSERT_TRUE(driver().screenshot(scratch_.file("home_again.png")));

  EXPECT_EQ(store().getStringForKey("current_money_key"), "5");
  EXPECT_EQ(linesWith(GetParam().logged), 1);
}

INSTANTIATE_TEST_SUITE_P(Pack, DamagedPackTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
