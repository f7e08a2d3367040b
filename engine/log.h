// Debug log lines with a tag ("main", "FILEIO", ...). Desktop: stderr.
#pragma once

#include <functional>
#include <string>

namespace engine {

void log(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Tests can capture lines; nullptr restores stderr.
void setLogSink(std::function<void(const std::string& tag, const std::string& line)> sink);

}  // namespace engine
