// The settings store against bare SQLite doing the same work on the same kind
// of file: one committed write of one row, and one read of it (the store reads
// from memory). Also the store's own costs: opening a real save (full
// integrity check and load), a group that wrote nothing, and a purchase (three
// writes, one commit). Each benchmark reports the median and the 99th
// percentile of single operations (counters median_us and p99_us); a set
// should stay within 1.5x of bare SQLite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "engine/settings_file.h"

namespace {

namespace fs = std::filesystem;

struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zarnet-bench-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

constexpr const char* kKey = "current_money_key";
constexpr const char* kValue = "123456789012345";

void report(benchmark::State& state, std::vector<double>& samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["median_us"] = samples[samples.size() / 2];
  state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

template <class Op>
void timeEach(benchmark::State& state, Op op) {
  std::vector<double> samples;
  samples.reserve(1 << 16);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    op();
    auto end = std::chrono::steady_clock::now();
    double us = std::chrono::duration<double, std::micro>(end - start).count();
    state.SetIterationTime(us / 1e6);
    samples.push_back(us);
  }
  report(state, samples);
}

void BM_SettingsSet(benchmark::State& state) {
  TempFolder dir;
  auto& store = engine::Settings::getInstance();
  store.open((dir.path / "save.db").string());
  timeEach(state, [&] { store.setStringForKey(kKey, kValue); });
  store.close();
}

void BM_SettingsGet(benchmark::State& state) {
  TempFolder dir;
  auto& store = engine::Settings::getInstance();
  store.open((dir.path / "save.db").string());
  store.setStringForKey(kKey, kValue);
  timeEach(state, [&] { benchmark::DoNotOptimize(store.getStringForKey(kKey)); });
  store.close();
}

// A save of a game in progress: about 150 keys.
void fillLikeAGame(engine::Settings& store) {
  for (int id = 1; id <= 14; ++id) {
    store.setStringForKey(("action_count_key_" + std::to_string(id)).c_str(), "12");
    store.setStringForKey(("action_rank_key_" + std::to_string(id)).c_str(), "2");
  }
  for (int id = 1; id <= 50; ++id) {
    store.setBoolForKey(("is_get_achievement_key_" + std::to_string(id)).c_str(), true);
  }
  for (int id = 1; id <= 15; ++id) {
    store.setBoolForKey(("is_went_play_spot_key_" + std::to_string(id)).c_str(), true);
  }
  for (int i = 0; i < 50; ++i)
    store.setIntegerForKey(("other_key_" + std::to_string(i)).c_str(), i);
}

// Writes such a save, closed, in dir; its path.
std::string writeRealSave(const TempFolder& dir) {
  auto& store = engine::Settings::getInstance();
  const std::string path = (dir.path / "save.db").string();
  store.open(path);
  fillLikeAGame(store);
  store.close();
  return path;
}

void BM_SettingsOpenRealSave(benchmark::State& state) {
  TempFolder dir;
  auto& store = engine::Settings::getInstance();
  const std::string path = writeRealSave(dir);
  timeEach(state, [&] {
    store.open(path);
    store.close();
  });
}

// The full integrity and schema check alone, as open() runs it first.
void BM_SettingsIntegrityCheck(benchmark::State& state) {
  TempFolder dir;
  const std::string path = writeRealSave(dir);
  std::string why;
  timeEach(state, [&] { benchmark::DoNotOptimize(engine::settings_file::check(path, why)); });
}

void BM_SettingsGroupWithoutWrites(benchmark::State& state) {
  TempFolder dir;
  auto& store = engine::Settings::getInstance();
  store.open((dir.path / "save.db").string());
  timeEach(state, [&] { engine::Settings::Group group; });
  store.close();
}

void BM_SettingsGroupedPurchase(benchmark::State& state) {
  TempFolder dir;
  auto& store = engine::Settings::getInstance();
  store.open((dir.path / "save.db").string());
  fillLikeAGame(store);
  unsigned long long n = 0;
  timeEach(state, [&] {
    engine::Settings::Group group;
    ++n;
    store.setStringForKey("current_money_key", std::to_string(1000000 - n));
    store.setStringForKey("action_count_key_3", std::to_string(n));
    store.setIntegerForKey("heroine_bubble_id_key", 3);
  });
  store.close();
}

// Bare SQLite with the store's schema and journal settings.
struct BareDb {
  sqlite3* db = nullptr;
  explicit BareDb(const fs::path& path) {
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE settings (key "
                 "TEXT PRIMARY KEY, kind INTEGER NOT NULL, value TEXT NOT NULL)",
                 nullptr, nullptr, nullptr);
  }
  ~BareDb() { sqlite3_close(db); }
};

void BM_BareSqliteInsert(benchmark::State& state) {
  TempFolder dir;
  BareDb bare(dir.path / "bare.db");
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(bare.db,
                     "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) ON CONFLICT(key) "
                     "DO UPDATE SET kind = excluded.kind, value = excluded.value",
                     -1, &s, nullptr);
  timeEach(state, [&] {
    sqlite3_bind_text(s, 1, kKey, -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 2, 2);
    sqlite3_bind_text(s, 3, kValue, -1, SQLITE_STATIC);
    sqlite3_step(s);
    sqlite3_reset(s);
  });
  sqlite3_finalize(s);
}

void BM_BareSqliteSelect(benchmark::State& state) {
  TempFolder dir;
  BareDb bare(dir.path / "bare.db");
  sqlite3_exec(bare.db, "INSERT INTO settings VALUES ('current_money_key', 2, '123456789012345')",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(bare.db, "SELECT kind, value FROM settings WHERE key = ?", -1, &s, nullptr);
  timeEach(state, [&] {
    sqlite3_bind_text(s, 1, kKey, -1, SQLITE_STATIC);
    if (sqlite3_step(s) == SQLITE_ROW) {
      std::string value(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
      benchmark::DoNotOptimize(value);
    }
    sqlite3_reset(s);
  });
  sqlite3_finalize(s);
}

}  // namespace

BENCHMARK(BM_BareSqliteInsert)->UseManualTime();
BENCHMARK(BM_SettingsSet)->UseManualTime();
BENCHMARK(BM_BareSqliteSelect)->UseManualTime();
BENCHMARK(BM_SettingsGet)->UseManualTime();
BENCHMARK(BM_SettingsOpenRealSave)->UseManualTime();
BENCHMARK(BM_SettingsIntegrityCheck)->UseManualTime();
BENCHMARK(BM_SettingsGroupWithoutWrites)->UseManualTime();
BENCHMARK(BM_SettingsGroupedPurchase)->UseManualTime();

BENCHMARK_MAIN();
