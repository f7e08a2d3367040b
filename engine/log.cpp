/*
 * Formats a printf-style message and hands it with its tag to the installed sink, or to stderr
 * when none is set, under one mutex that also guards replacing the sink.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

std::function<void(const std::string&, const std::string&)>& sink() {
  static std::function<void(const std::string&, const std::string&)> s;
  return s;
}

}  // namespace

void log(const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its argument list, so it gets a copy and args stays unread for the
  // second pass.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line;
  if (length > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    line.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  va_end(args);
  const std::string tagText = tag ? tag : "";

  // The lock is held while the sink runs and is not recursive, so a sink must not call log or
  // setLogSink.
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (sink()) {
    sink()(tagText, line);
  } else {
    std::fprintf(stderr, "[%s] %s\n", tagText.c_str(), line.c_str());
  }
}

void setLogSink(std::function<void(const std::string& tag, const std::string& line)> s) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  sink() = std::move(s);
}

}  // namespace engine
