// Command line of the zarnet host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/application.h"

namespace desktop {

enum class Command { RUN, SAVE_DUMP, SAVE_SET, HELP };

struct Options {
  Command command = Command::RUN;
  bool headless = false;
  std::string script;
  std::string savePath;  // "" = the default save
  std::string assetDir;
  std::string language;
  engine::Platform platform = engine::Platform::DESKTOP;
  std::optional<std::string> flagUrl;
  std::optional<std::string> reviewUrl;
  std::optional<double> now;
  std::optional<std::uint64_t> seed;  // the game's random source; none = unpredictable
  bool noJvm = false;
  std::vector<std::string> positional;  // save-set: KEY KIND VALUE
};

// Returns false with a reason in error on bad usage.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);
const char* usageText();

// Strict number parsing: the whole text must be a finite number.
bool parseNumber(const std::string& text, double& value);

}  // namespace desktop
