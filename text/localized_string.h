// The localized string table ("Localizable.strings" of the device language).
#pragma once

#include <set>
#include <string>
#include <vector>

char const* LocalizedString(char const* key, char const* fallback);
std::vector<std::string> split(std::string text, std::string delimiter);
std::string trim(std::string const& text, char const* characters);

// Keys looked up and not found since start (or the last clear), for the asset
// pack check. Only keys asked for are recorded, once each.
std::set<std::string> const& missingStringKeys();
void clearMissingStringKeys();
// Empties the table so the next lookup loads again (tools and tests that
// switch languages within one run).
void resetLocalizedStrings();
