// The line format both manifests share: one entry a line, blank lines and
// lines starting with '#' skipped.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>

// Calls entry(line, firstNonBlank, lineNumber) for every entry line.
template <class Entry>
void forEachManifestLine(const std::string& text, Entry&& entry) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    entry(line, first, number);
  }
}
