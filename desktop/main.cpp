// zarnet: the desktop host of the game (window mode, the headless script
// runner and the save tools).
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/options.h"
#include "desktop/pacing.h"
#include "desktop/save_tools.h"
#include "desktop/script_runner.h"
#include "desktop/window_mode.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args.front() == "pacing") {
    return desktop::pacing::runPacing({args.begin() + 1, args.end()});
  }
  desktop::Options options;
  std::string error;
  if (!desktop::parseOptions(args, options, error)) {
    std::fprintf(stderr, "zarnet: %s\n%s", error.c_str(), desktop::usageText());
    return 2;
  }
  switch (options.command) {
    case desktop::Command::HELP:
      std::fputs(desktop::usageText(), stdout);
      return 0;
    case desktop::Command::SAVE_DUMP:
      return desktop::runSaveDump(options);
    case desktop::Command::SAVE_SET:
      return desktop::runSaveSet(options);
    case desktop::Command::RUN:
      break;
  }
  return options.headless ? desktop::runHeadless(options) : desktop::runWindow(options);
}
