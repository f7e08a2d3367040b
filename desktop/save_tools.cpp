/*
 * Prints a save as text, or changes one value in it, from the command line. Dumping reads the raw
 * rows of the file without the settings store or the save lock. Setting checks the kind and the
 * text first, then takes the lock, opens the store, writes, flushes and closes, so a refused
 * argument touches no file. Both return 0 on success and 1 when the save cannot be used; setting
 * returns 2 for bad arguments.
 */
#include "desktop/save_tools.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "desktop/host.h"
#include "desktop/save_lock.h"
#include "engine/settings.h"
#include "engine/settings_file.h"

namespace desktop {

namespace {

// One field of a dump line: tabs, line ends, backslashes and other control
// bytes are escaped so that every line is one row; \N is a NULL.
std::string field(const std::optional<std::string>& text) {
  // Stays distinct from a text that reads \N, whose backslash is doubled below.
  if (!text) return "\\N";
  std::string out;
  // Unsigned matters: as negative chars, bytes from 0x80 up would pass the c < 0x20 test and UTF-8
  // text would be escaped.
  for (unsigned char c : *text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

// A kind from 0 to 2 prints as its name and another integer as its number, so 7 prints "7".
// Without an integer kind, the row's kind text is printed, or \N if there is none.
std::string kindField(const engine::settings_file::RawRow& row) {
  if (row.kind) {
    if (*row.kind >= 0 && *row.kind <= 2) {
      return engine::settingsKindName(static_cast<engine::Settings::Kind>(*row.kind));
    }
    return std::to_string(*row.kind);
  }
  return field(row.kindText);
}

}  // namespace

int runSaveDump(const Options& options) {
  const std::string path = savePathOf(options);
  std::error_code ec;
  // With an error_code, a path that cannot be examined counts as absent instead of throwing.
  if (!std::filesystem::exists(path, ec)) {
    std::fprintf(stderr, "zarnet: no save at %s\n", path.c_str());
    return 1;
  }
  // Read-only: dumping never repairs, moves or writes the save.
  std::vector<engine::settings_file::RawRow> rows;
  std::string why;
  if (engine::settings_file::readRawRows(path, rows, why) != SQLITE_OK) {
    std::fprintf(stderr, "zarnet: cannot read the save at %s: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  for (const auto& row : rows) {
    std::printf("%s\t%s\t%s\n", field(row.key).c_str(), kindField(row).c_str(),
                field(row.value).c_str());
  }
  return 0;
}

// Needs three positional arguments, which the caller must have ensured: they are indexed here
// without a check.
int runSaveSet(const Options& options) {
  const std::string& key = options.positional[0];
  const std::string& kind = options.positional[1];
  const std::string& text = options.positional[2];
  const std::string path = savePathOf(options);
  auto& store = engine::Settings::getInstance();
  auto openStore = [&] {
    // A bad save is left as it is for the game to move aside.
    if (store.openWithoutRepair(path)) return true;
    std::fprintf(stderr, "zarnet: cannot open the save at %s\n", path.c_str());
    return false;
  };
  if (key.empty()) {
    std::fprintf(stderr, "zarnet: save-set needs a non-empty KEY\n");
    return 2;
  }
  // A running game would write its own figures over the change, or lose it.
  SaveLock lock;
  // Takes the lock before opening the store. Only IN_USE stops the change; when no lock can be
  // taken at all, it goes ahead.
  auto open = [&] {
    if (lock.acquire(path, kSaveLockPatience) == SaveLock::State::IN_USE) {
      std::fprintf(stderr, "zarnet: %s (%s); quit it before changing the save\n", kSaveInUseMessage,
                   path.c_str());
      return false;
    }
    return openStore();
  };
  // Each branch validates before calling open(), because taking the lock creates an empty save
  // where there was none.
  if (kind == "bool") {
    if (text != "true" && text != "false") {
      std::fprintf(stderr, "zarnet: a bool is true or false, not \"%s\"\n", text.c_str());
      return 2;
    }
    if (!open()) return 1;
    store.setBoolForKey(key.c_str(), text == "true");
  } else if (kind == "int") {
    int value = 0;
    // Accepts digits with an optional minus, and end must reach the end of the text: "12x" is
    // refused, as is 2147483648, which overflows.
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
  store.flush();
  // Writes still pending after the flush mean that it failed.
  const bool saved = !store.hasUnsavedWrites();
  // Must come before lock is destroyed on return: closing the lock's descriptor of the save would
  // drop SQLite's own locks on it.
  store.close();
  if (!saved) {
    std::fprintf(stderr, "zarnet: the save at %s cannot be written\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace desktop
