/*
 * Turns the arguments into one mode and passes its exit code back. Help and the save tools return
 * from the switch; RUN leaves it for the choice between headless and window.
 */
#include "desktop/command_line.h"

#include <cstdio>

#include "desktop/options.h"
#include "desktop/pacing.h"
#include "desktop/save_tools.h"
#include "desktop/script_runner.h"
#include "desktop/window_mode.h"

namespace desktop {

int runCommandLine(const std::vector<std::string>& args) {
  // Looked at before parseOptions(), because runPacing() takes the remaining words as its own
  // arguments.
  if (!args.empty() && args.front() == "pacing") {
    return pacing::runPacing({args.begin() + 1, args.end()});
  }
  Options options;
  std::string error;
  if (!parseOptions(args, options, error)) {
    std::fprintf(stderr, "zarnet: %s\n%s", error.c_str(), usageText());
    return 2;
  }
  switch (options.command) {
    case Command::HELP:
      std::fputs(usageText(), stdout);
      return 0;
    case Command::SAVE_DUMP:
      return runSaveDump(options);
    case Command::SAVE_SET:
      return runSaveSet(options);
    case Command::RUN:
      break;
  }
  return options.headless ? runHeadless(options) : runWindow(options);
}

}  // namespace desktop
