// The headless script parser over any script text.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/script_runner.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  std::vector<desktop::ScriptCommand> commands;
  std::string error;
  const bool ok = desktop::parseScript(source, commands, error);
  fuzz::check(ok == error.empty(), "an error is given exactly when parsing fails");
  fuzz::check(ok || error.rfind("line ", 0) == 0, "an error names its line");
  int line = 0;
  for (const auto& c : commands) {
    fuzz::check(c.line > line, "commands come in line order");
    line = c.line;
    for (double v : c.numbers) {
      // The runner hands coordinates on as floats and times as frames.
      fuzz::check(std::isfinite(v) && std::fabs(v) <= FLT_MAX, "numbers fit the runner");
    }
  }
  return 0;
}
