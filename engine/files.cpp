/*
 * Turns asset names into full paths and reads files through them. A lookup tries the remembered
 * results first and goes to the disk just for a new name, trying the search paths in order and
 * then the asset root. A changed root or path list drops the remembered results and moves the
 * generation on, so caches built on them can tell that they are stale.
 */
#include "engine/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.h"

namespace engine {

namespace {

// A lone "/" stays, so the file system root does not turn into an empty path; "res//" becomes
// "res".
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool isRegularFile(const std::string& path) {
  // With an error code the query returns false on failure instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir + "/" + name;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
  static FileUtils instance;
  return instance;
}

void FileUtils::setAssetRoot(const std::string& root) {
  std::string r = withoutTrailingSlash(root);
  if (r == root_) return;
  root_ = std::move(r);
  purgeCachedEntries();
}

void FileUtils::addSearchPath(const std::string& path) {
  const std::string p = withoutTrailingSlash(path);
  if (std::find(paths_.begin(), paths_.end(), p) != paths_.end()) return;
  paths_.push_back(p);
  purgeCachedEntries();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> before;
  before.swap(paths_);
  for (const std::string& p : paths) {
    const std::string stripped = withoutTrailingSlash(p);
    if (std::find(paths_.begin(), paths_.end(), stripped) == paths_.end()) {
      paths_.push_back(stripped);
    }
  }
  // Order counts in this comparison, since the first match wins; setting an equal list keeps the
  // lookups.
  if (paths_ != before) purgeCachedEntries();
}

void FileUtils::purgeCachedEntries() {
  lookups_.clear();
  ++generation_;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  return resolvedPath(name);
}

const std::string& FileUtils::resolvedPath(std::string_view name) const {
  const std::string& path = resolve(name);
  // Misses answered from memory are recorded too, so a name asked for again after
  // clearMissedFiles() reappears.
  if (path.empty() && !name.empty()) missed_.emplace(name);
  return path;
}

const std::string& FileUtils::resolve(std::string_view name) const {
  static const std::string kNone;
  if (name.empty()) return kNone;
  auto found = lookups_.find(name);
  if (found == lookups_.end()) {
    std::string key(name);
    std::string path = search(key);
    found = lookups_.emplace(std::move(key), std::move(path)).first;
  }
  // Map elements stay put when the table grows, so the reference survives later lookups.
  return found->second;
}

std::string FileUtils::search(const std::string& name) const {
  // front() needs a non-empty name, which resolve() ensures.
  if (name.front() == '/') return isRegularFile(name) ? name : "";
  for (const std::string& path : paths_) {
    // With root "/pack", path "res" and name "a.png" give "/pack/res/a.png"; a path "/mods" is
    // used without the root.
    const std::string dir = (!path.empty() && path.front() == '/') ? path : join(root_, path);
    const std::string candidate = join(dir, name);
    if (isRegularFile(candidate)) return candidate;
  }
  const std::string candidate = join(root_, name);
  return isRegularFile(candidate) ? candidate : "";
}

void FileUtils::reportMissing(std::string_view name, const char* kind) const {
  // Keyed by name alone, whatever the kind, and kept when the lookups are purged.
  if (reported_.find(name) != reported_.end()) return;
  reported_.emplace(name);
  log("FILEIO", "missing %s %.*s (asset root %s)", kind, static_cast<int>(name.size()), name.data(),
      root_.c_str());
}

bool FileUtils::isFileExist(const std::string& name) const { return !resolve(name).empty(); }

std::string FileUtils::getStringFromFile(const std::string& name) const {
  const std::string path = fullPathForFilename(name);
  if (path.empty()) return "";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace engine
