// zarnet: the desktop host of the game (window mode, the headless script
// runner and the save tools).
#include <string>
#include <vector>

#include "desktop/command_line.h"

int main(int argc, char** argv) {
  return desktop::runCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
