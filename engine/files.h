// Asset files: an asset root and search paths relative to it. The root itself
// is always searched last.
#pragma once

#include <set>
#include <string>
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
  bool isFileExist(const std::string& name) const;               // a probe: not recorded as missed
  std::string getStringFromFile(const std::string& name) const;  // "" if absent

  // Names looked up and not found since the last clear (asset pack checks).
  const std::set<std::string>& getMissedFiles() const { return missed_; }
  void clearMissedFiles() { missed_.clear(); }

 private:
  FileUtils() = default;
  std::string resolve(const std::string& name) const;  // "" when absent; records nothing
  std::string root_;
  std::vector<std::string> paths_;
  mutable std::set<std::string> missed_;
};

}  // namespace engine
