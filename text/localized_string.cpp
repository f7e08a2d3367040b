// The string table: loaded from the device language's "Localizable.strings"
// on first use, then kept for the rest of the run.
#include "text/localized_string.h"

#include <functional>
#include <map>
#include <string_view>

#include "engine/files.h"
#include "engine/log.h"
#include "text/language.h"

namespace {

constexpr char const* kTrimCharacters = " \t\v\r\n\"'";

std::map<std::string, std::string, std::less<>>& table() {
  static std::map<std::string, std::string, std::less<>> entries;
  return entries;
}

std::set<std::string>& missing() {
  static std::set<std::string> keys;
  return keys;
}

// Views of the keys in missing(), searchable without making a string: a key
// asked for every frame must not allocate.
std::set<std::string_view, std::less<>>& missingViews() {
  static std::set<std::string_view, std::less<>> views;
  return views;
}

std::string_view trimView(std::string_view text, char const* characters) {
  std::size_t const first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  std::size_t const last = text.find_last_not_of(characters);
  return text.substr(first, last - first + 1);
}

// Trimming a whole entry also strips the closing quotes of an empty value
// ("KEY" = "" arrives as KEY" =), which would drop the key; a key followed by
// "=" and nothing else is a key with an empty text.
bool isEmptyValueEntry(std::string const& entry) {
  std::size_t const equals = entry.find('=');
  return equals != std::string::npos && equals > 0 &&
         entry.find_first_not_of(kTrimCharacters, equals + 1) == std::string::npos;
}

// Fills the table; an empty or missing file leaves it empty so the next
// lookup tries again (and appends the folder again).
void load() {
  auto& files = engine::FileUtils::getInstance();
  std::string const folder = text::languageFolder(text::currentLanguage());
  files.addSearchPath(folder);
  std::string const content = files.getStringFromFile("Localizable.strings");
  if (content.empty()) {
    files.reportMissing(folder + "/Localizable.strings", "or empty string table");
    files.purgeCachedEntries();  // the file may still come
    return;
  }
  auto& entries = table();
  for (std::string const& entry : split(content, ";")) {
    std::vector<std::string> parts = split(entry, "=");
    if (parts.size() >= 2) {
      entries.emplace(std::move(parts[0]), std::move(parts[1]));
    } else if (parts.size() == 1 && isEmptyValueEntry(entry)) {
      entries.emplace(std::move(parts[0]), std::string());
    }
  }
}

}  // namespace

char const* LocalizedString(char const* key, char const* fallback) {
  auto& entries = table();
  if (entries.empty()) load();
  auto const found = entries.find(std::string_view(key));
  if (found != entries.end()) return found->second.c_str();
  if (missingViews().find(std::string_view(key)) == missingViews().end()) {
    missingViews().insert(*missing().emplace(key).first);
    engine::log("TEXT", "missing string key %s; showing its fallback", key);
  }
  return fallback;
}

std::vector<std::string> split(std::string text, std::string delimiter) {
  std::vector<std::string> pieces;
  std::string_view const all(text);
  std::size_t const skip = delimiter.empty() ? 1 : delimiter.size();
  std::size_t start = 0;
  for (std::size_t at = all.find(delimiter, start); at != std::string_view::npos;
       at = all.find(delimiter, start)) {
    if (at > start) pieces.emplace_back(trimView(all.substr(start, at - start), kTrimCharacters));
    start = at + skip;
    if (start > all.size()) start = all.size();
  }
  if (start < all.size()) pieces.emplace_back(trimView(all.substr(start), kTrimCharacters));
  return pieces;
}

std::string trim(std::string const& text, char const* characters) {
  return std::string(trimView(text, characters));
}

std::set<std::string> const& missingStringKeys() { return missing(); }

void clearMissingStringKeys() {
  missingViews().clear();
  missing().clear();
}

void resetLocalizedStrings() { table().clear(); }
