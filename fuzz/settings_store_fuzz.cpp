// The settings store loader over any file found at the save path.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/log.h"
#include "engine/settings.h"
#include "fuzz/fuzz_support.h"
#include "game/value_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    engine::setLogSink([](const std::string&, const std::string&) {});
    return true;
  }();
  (void)quiet;
  fuzz::emptyScratchDir();
  const std::string path = (fuzz::scratchDir() / "save.db").string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  auto& store = engine::Settings::getInstance();
  store.open(path);
  // Whatever was found, the game reads and writes its keys as usual.
  for (const auto& entry : store.dump()) {
    fuzz::check(store.hasKey(entry.key.c_str()), "dumped keys are present");
    (void)ValueManager::getValueULongLong(entry.key.c_str());
    (void)store.getIntegerForKey(entry.key.c_str());
    (void)store.getBoolForKey(entry.key.c_str());
  }
  ValueManager::loadStatus();
  store.setIntegerForKey("save_back_ground_time_key", 1);
  fuzz::check(store.getIntegerForKey("save_back_ground_time_key") == 1, "a write reads back");
  store.close();
  return 0;
}
