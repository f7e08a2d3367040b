// The zarnet command line: options parsed, then the chosen mode run. Shared by
// the program and by the library Java loads (zarnet.jar).
#pragma once

#include <string>
#include <vector>

namespace desktop {

// Exit code: 0 ran, 1 failed, 2 bad usage.
int runCommandLine(const std::vector<std::string>& args);

}  // namespace desktop
