// Shared by the fuzz targets: a scratch folder for inputs that must be files,
// and a check that stops the run when a property fails.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// One folder per process, emptied between inputs by the targets that use it
// and removed when the process ends.
inline const std::filesystem::path& scratchDir() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "zarnet-fuzz-XXXXXX").string();
      if (!mkdtemp(pattern.data())) std::abort();
      path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

inline void emptyScratchDir() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(scratchDir(), ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// A broken property is a finding: report it and crash so the input is kept.
inline void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
