// Asset files: an asset root and search paths relative to it. The root itself
// is always searched last.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
 public:
  static FileUtils& getInstance();

  void setAssetRoot(const std::string& root);  // absolute directory
  const std::string& getAssetRoot() const { return root_; }
  void addSearchPath(const std::string& path);  // appended, before the root
  void setSearchPaths(const std::vector<std::string>& paths);
  // The list as set, without the implicit root.
  const std::vector<std::string>& getSearchPaths() const { return paths_; }

  // Full path of the first match, or "" (and the name is recorded as missed).
  // Absolute names are taken as they are.
  std::string fullPathForFilename(const std::string& name) const;
  // The same without a copy; valid until the search paths, the root or the
  // lookup memory change.
  const std::string& resolvedPath(std::string_view name) const;
  bool isFileExist(const std::string& name) const;               // a probe: not recorded as missed
  std::string getStringFromFile(const std::string& name) const;  // "" if absent

  // Every lookup, hit or miss, is remembered until the root or the search
  // paths change: the pack does not change under a running game. Whoever adds
  // files while running forgets the lookups here.
  void purgeCachedEntries();
  // Changes whenever remembered lookups are forgotten, for caches built on them.
  std::uint64_t lookupGeneration() const { return generation_; }

  // Logs "missing <kind> <name>" the first time only: a missing asset is
  // asked for again on every screen that shows it.
  void reportMissing(std::string_view name, const char* kind) const;

  // Names looked up and not found since the last clear (asset pack checks).
  const std::set<std::string>& getMissedFiles() const { return missed_; }
  void clearMissedFiles() { missed_.clear(); }

 private:
  FileUtils() = default;
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  const std::string& resolve(std::string_view name) const;  // "" when absent; records nothing
  std::string search(const std::string& name) const;        // touches the disk
  std::string root_;
  std::vector<std::string> paths_;
  mutable std::set<std::string> missed_;
  mutable std::set<std::string, std::less<>> reported_;
  mutable std::unordered_map<std::string, std::string, NameHash, std::equal_to<>> lookups_;
  std::uint64_t generation_ = 0;
};

}  // namespace engine
