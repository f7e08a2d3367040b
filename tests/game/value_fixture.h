// A fresh settings store in a temp SQLite file, a virtual wall clock and a
// string table on disk, for the game-state tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "game/value_manager.h"
#include "tests/support/temp_dir.h"
#include "text/localized_string.h"

namespace testing_support {

// Base for the game-state tests. ValueManager's state is static and outlives a test, so SetUp has
// to reset the mirrors as well as open a new store.
class ValueTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kNow = 1'700'000'000;

  // A failed ASSERT here makes gtest skip the test body, so no test runs on a store that did not
  // open.
  void SetUp() override {
    ASSERT_TRUE(store().open(dir_.file("save.db")));
    setNow(kNow);
    engine::setPlatformConfig(engine::PlatformConfig{engine::Platform::DESKTOP, "en", false});
    engine::FileUtils::getInstance().setAssetRoot(dir_.path().string());
    engine::FileUtils::getInstance().setSearchPaths({});
    // The mirror setters do not write to the store, so it is still empty when the test body
    // starts.
    for (int id = 1; id <= ValueManager::kActionCount; ++id) {
      ValueManager::setActionCount(id, 0);
      ValueManager::setActionRank(id, 1);
    }
    ValueManager::setLevel(1);
    resetLocalizedStrings();
  }
  void TearDown() override {
    // The clock source captures this, so it must be removed before the fixture is destroyed.
    engine::WallClock::useSystemClock();
    store().close();
  }

  engine::Settings& store() { return engine::Settings::getInstance(); }
  void setNow(std::int64_t seconds) {
    now_ = seconds;
    engine::WallClock::setSource([this] { return static_cast<double>(now_); });
  }
  // Writes folder/Localizable.strings under the asset root.
  void writeStrings(std::string const& folder, std::string const& content) {
    // An ofstream does not create missing folders.
    std::filesystem::create_directories(dir_.path() / folder);
    std::ofstream(dir_.path() / folder / "Localizable.strings", std::ios::binary) << content;
  }
  void setInt(char const* key, std::int64_t value) {
    // The store takes an int; kNow at 1.7 billion still fits below 2^31.
    store().setIntegerForKey(key, static_cast<int>(value));
  }
  // The marker tells a missing key from one that holds an empty text.
  std::string stored(char const* key) { return store().getStringForKey(key, "<absent>"); }

  TempDir dir_;
  std::int64_t now_ = kNow;
};

}  // namespace testing_support
