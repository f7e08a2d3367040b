// Writes small RGBA pictures as PNG files for tests that need pictures of
// their own (no image library needed on the test side).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/types.h"

namespace testing_support {

// rgba: width * height * 4 bytes, rows top to bottom. Returns false on I/O error.
bool writePng(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgba);
// A picture of one colour.
bool writeSolidPng(const std::string& path, int width, int height, engine::Color4B color);

}  // namespace testing_support
