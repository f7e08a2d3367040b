// The layers of the source tree: the engine knows nothing of the game, and the
// game's logic, texts and platform bridge know nothing of its screens or hosts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Layer {
  const char* folder;
  std::vector<std::string> forbidden;  // include prefixes
};

TEST(LayeringTest, NoLayerIncludesOneAboveIt) {
  const std::vector<Layer> layers = {
      {"engine", {"game/", "text/", "platform/", "scenes/", "app/", "desktop/"}},
      {"game", {"scenes/", "app/", "desktop/"}},
      {"text", {"scenes/", "app/", "desktop/"}},
      {"platform", {"scenes/", "app/", "desktop/"}},
  };
  const std::filesystem::path root = ZARNET_SOURCE_DIR;
  for (const Layer& layer : layers) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / layer.folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        if (line.rfind("#include \"", 0) != 0) continue;
        const std::string target = line.substr(10);
        for (const std::string& prefix : layer.forbidden) {
          EXPECT_NE(target.rfind(prefix, 0), 0u)
              << entry.path().lexically_relative(root).string() << ":" << number << " " << line;
        }
      }
    }
  }
}

}  // namespace
