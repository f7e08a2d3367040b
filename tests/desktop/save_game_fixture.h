// The real game launched headless over a save of a returning player, for
// tests of what the player sees when the save misbehaves.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "app/game_application.h"
#include "engine/director.h"
#include "engine/http.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "tests/support/game_fixture.h"

namespace save_testing {

constexpr float kFieldX = 160, kFieldY = 450;  // the tap field, away from the heroine
constexpr const char* kNoticeStart = "Progress is not being saved: ";

// Opens the file as another program would (plain unix VFS); on a full disk,
// where no -shm can be made, as it stands.
inline sqlite3* openOutside(const std::string& path) {
  for (const char* uri : {"file:%s?mode=ro", "file:%s?immutable=1"}) {
    sqlite3* db = nullptr;
    char name[1024];
    std::snprintf(name, sizeof name, uri, path.c_str());
    if (sqlite3_open_v2(name, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, "unix") == SQLITE_OK &&
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) ==
            SQLITE_OK) {
      return db;
    }
    sqlite3_close(db);
  }
  return nullptr;
}

// A value as another program reading the file sees it.
inline std::optional<std::string> inFile(const std::string& path, const char* key) {
  sqlite3* db = openOutside(path);
  std::optional<std::string> value;
  if (db) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &s, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
      if (sqlite3_step(s) == SQLITE_ROW) {
        value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      }
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return value;
}

inline std::string integrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if ((db = openOutside(path))) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return result;
}

class SaveGameFixture : public testing_support::GameFixture {
 protected:
  void TearDown() override {
    engine::HttpClient::destroyInstance();
    GameFixture::TearDown();
  }

  // The keys of a player who has been home before, with money, in the open store.
  void returningPlayer(const char* money = "50000") {
    store().setBoolForKey("is_not_first_now_key", true);
    store().setBoolForKey("key_is_first_wake_setting_music", true);
    store().setStringForKey("play_spot_stamina_key", "3");
    store().setIntegerForKey("save_back_ground_time_key", static_cast<int>(kStartTime));
    store().setStringForKey("current_money_key", money);
    store().setStringForKey("total_money_key", money);
  }

  // Launches the game and runs frames until its first screen shows.
  void launch() {
    driver().launch(app_);
    for (int i = 0; i < 30 && !engine::Director::getInstance().getRunningScene(); ++i) {
      driver().stepFrames(1);
    }
    ASSERT_NE(engine::Director::getInstance().getRunningScene(), nullptr);
    driver().stepFrames(2);
  }

  void tapField(int times) {
    for (int i = 0; i < times; ++i) {
      driver().tap(kFieldX, kFieldY);
      driver().stepFrames(1);
    }
  }

  std::string notice() {
    for (const auto& label : driver().visibleLabels()) {
      if (label.text.rfind(kNoticeStart, 0) == 0) return label.text;
    }
    return "";
  }

  std::string money() { return store().getStringForKey("current_money_key"); }

  GameApplication app_;
};

}  // namespace save_testing
