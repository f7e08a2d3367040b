#include "desktop/save_tools.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "engine/settings.h"

namespace desktop {

namespace {

std::string savePathOf(const Options& options) {
  return options.savePath.empty() ? engine::defaultSavePath() : options.savePath;
}

}  // namespace

int runSaveDump(const Options& options) {
  const std::string path = savePathOf(options);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    std::fprintf(stderr, "zarnet: no save at %s\n", path.c_str());
    return 1;
  }
  auto& store = engine::Settings::getInstance();
  if (!store.open(path)) {
    std::fprintf(stderr, "zarnet: cannot open the save at %s\n", path.c_str());
    return 1;
  }
  for (const auto& e : store.dump()) {
    std::printf("%s\t%s\t%s\n", e.key.c_str(), engine::settingsKindName(e.kind), e.value.c_str());
  }
  store.close();
  return 0;
}

int runSaveSet(const Options& options) {
  const std::string& key = options.positional[0];
  const std::string& kind = options.positional[1];
  const std::string& text = options.positional[2];
  auto& store = engine::Settings::getInstance();
  auto open = [&] {
    if (store.open(savePathOf(options))) return true;
    std::fprintf(stderr, "zarnet: cannot open the save at %s\n", savePathOf(options).c_str());
    return false;
  };
  if (key.empty()) {
    std::fprintf(stderr, "zarnet: save-set needs a non-empty KEY\n");
    return 2;
  }
  if (kind == "bool") {
    if (text != "true" && text != "false") {
      std::fprintf(stderr, "zarnet: a bool is true or false, not \"%s\"\n", text.c_str());
      return 2;
    }
    if (!open()) return 1;
    store.setBoolForKey(key.c_str(), text == "true");
  } else if (kind == "int") {
    int value = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || err != std::errc() || end != text.data() + text.size()) {
      std::fprintf(stderr, "zarnet: \"%s\" is not a 32-bit integer\n", text.c_str());
      return 2;
    }
    if (!open()) return 1;
    store.setIntegerForKey(key.c_str(), value);
  } else if (kind == "string") {
    if (!open()) return 1;
    store.setStringForKey(key.c_str(), text);
  } else {
    std::fprintf(stderr, "zarnet: unknown kind \"%s\" (bool, int or string)\n", kind.c_str());
    return 2;
  }
  store.close();
  return 0;
}

}  // namespace desktop
