// The localized string table ("Localizable.strings" of the device language).
#pragma once

#include <string>
#include <vector>

char const* LocalizedString(char const* key, char const* fallback);
std::vector<std::string> split(std::string text, std::string delimiter);
std::string trim(std::string const& text, char const* characters);
