// The string-table loader over any "Localizable.strings" content.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/application.h"
#include "engine/files.h"
#include "fuzz/fuzz_support.h"
#include "text/localized_string.h"

// Saves the input as the English string table in the scratch folder, then looks up keys in it and
// splits it, checking the results. Platform, asset root and folder are set once, on the first
// call. File and string caches are cleared for each input after the file is written, so that
// lookups read the new text and not the previous one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    engine::setPlatformConfig(engine::PlatformConfig{engine::Platform::DESKTOP, "en", false});
    engine::FileUtils::getInstance().setAssetRoot(fuzz::scratchDir().string());
    std::filesystem::create_directories(fuzz::scratchDir() / "en.lproj");
    return true;
  }();
  (void)ready;
  const std::string content(reinterpret_cast<const char*>(data), size);
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // a lookup opens it.
  std::ofstream(fuzz::scratchDir() / "en.lproj" / "Localizable.strings", std::ios::binary)
      << content;

  auto& files = engine::FileUtils::getInstance();
  files.setSearchPaths({});
  files.purgeCachedEntries();
  resetLocalizedStrings();
  clearMissingStringKeys();

  // A key the input may hold (its first piece before "="), and fixed ones.
  const std::string key = trim(content.substr(0, content.find('=')), " \t\v\r\n\"'");
  for (const char* asked : {key.c_str(), "YEN", "BUTTON_CLOSE", ""}) {
    const char* text = LocalizedString(asked, "fallback");
    fuzz::check(text != nullptr, "a lookup returns a text");
    fuzz::check(std::strlen(text) <= size || std::strcmp(text, "fallback") == 0,
                "a text comes from the file or is the fallback");
  }
  for (const std::string& piece : split(content, ";")) {
    fuzz::check(piece == trim(piece, " \t\v\r\n\"'"), "split pieces are trimmed");
  }
  return 0;
}
