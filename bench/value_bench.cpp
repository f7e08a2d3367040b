// Prices, incomes and string-table costs of the game state.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/application.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "game/value_manager.h"
#include "text/localized_string.h"

namespace {

// Action 1 saturates at 299 copies: 298 is the dearest finite price.
void BM_ActionCost(benchmark::State& state) {
  auto const copies = static_cast<unsigned long long>(state.range(0));
  // Set outside the loop, so only the price calculation is timed.
  ValueManager::setActionCount(1, copies);
  for (auto _ : state) benchmark::DoNotOptimize(ValueManager::getActionCost(1));
}
// Each Arg arrives as state.range(0): no copies, a middle count, the last finite price and a count
// past saturation.
BENCHMARK(BM_ActionCost)->Arg(0)->Arg(100)->Arg(298)->Arg(300);

void BM_MoneyRateAllActions(benchmark::State& state) {
  for (int id = 1; id <= ValueManager::kActionCount; ++id) {
    ValueManager::setActionCount(id, 25);
    // Ranks cycle through four values, so the sum covers them all: ids 1, 2, 3 and 4 get ranks 2,
    // 3, 4 and 1.
    ValueManager::setActionRank(id, 1 + id % 4);
  }
  ValueManager::setValueULongLong("of_used_count_key", 10);
  for (auto _ : state) benchmark::DoNotOptimize(ValueManager::getMoneyRate());
}
BENCHMARK(BM_MoneyRateAllActions);

// A 1,000-entry table in en.lproj under a scratch asset root.
std::string const& stringsRoot() {
  // The lambda runs once, on the first call. Its stream closes as it returns, so the table is
  // completely written before anyone gets the root.
  static std::string const root = [] {
    auto dir = std::filesystem::temp_directory_path() / "zarnet-value-bench";
    std::filesystem::create_directories(dir / "en.lproj");
    std::ofstream out(dir / "en.lproj" / "Localizable.strings", std::ios::binary);
    for (int i = 0; i < 1000; ++i) {
      out << "\"STRING_KEY_" << i << "\" = \"Localized text number " << i << " for a label\";\n";
    }
    return dir.string();
  }();
  return root;
}

// Points the engine at the scratch table. The language must stay "en" to match the en.lproj folder
// that stringsRoot writes.
void useBenchStrings() {
  engine::setPlatformConfig(engine::PlatformConfig{engine::Platform::DESKTOP, "en", false});
  engine::FileUtils::getInstance().setAssetRoot(stringsRoot());
}

void BM_LoadStrings1000(benchmark::State& state) {
  useBenchStrings();
  for (auto _ : state) {
    // Resetting inside the loop makes each pass load the whole table again; the cost of the reset
    // is part of the result.
    resetLocalizedStrings();
    benchmark::DoNotOptimize(LocalizedString("STRING_KEY_500", ""));
  }
}
BENCHMARK(BM_LoadStrings1000)->Unit(benchmark::kMicrosecond);

void BM_LookupString(benchmark::State& state) {
  useBenchStrings();
  resetLocalizedStrings();
  // A lookup before the loop pays for loading the table, so the timed calls measure only the
  // search. It uses another key than the loop does.
  LocalizedString("STRING_KEY_0", "");
  for (auto _ : state) benchmark::DoNotOptimize(LocalizedString("STRING_KEY_777", ""));
}
BENCHMARK(BM_LookupString);

}  // namespace

BENCHMARK_MAIN();
