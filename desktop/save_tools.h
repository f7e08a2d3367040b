// save-dump and save-set: read and write a save from the command line, also
// while the game has it open (the store runs in WAL mode).
#pragma once

#include "desktop/options.h"

namespace desktop {

int runSaveDump(const Options& options);
int runSaveSet(const Options& options);

}  // namespace desktop
