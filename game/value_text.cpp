// Texts of numbers and labels, string utilities, fonts and outline colours.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/value_manager.h"
#include "text/language.h"
#include "text/localized_string.h"

namespace {

// Room for 255 bytes of text and the terminator.
constexpr std::size_t kJoinBufferSize = 256;

std::string L(char const* key) { return LocalizedString(key, ""); }

// A number text never shows a fraction ("%d" and "%llu" have none anyway).
std::string cutAtPoint(std::string text) {
  auto const point = text.find('.');
  if (point != std::string::npos) text.resize(point);
  return text;
}

// The cast drops the fraction: 41 of 42 is 97.6 and shows 97, so an unfinished total isn't rounded
// up to 100.
std::string percentText(double fraction) {
  return ValueManager::intToString(static_cast<int>(fraction * 100.0)) + L("PER");
}

}  // namespace

std::string ValueManager::formatNumber(unsigned long long value) {
  std::string grouped;
  appendFormattedNumber(grouped, value);
  return grouped;
}

// The largest value has 20 digits, so 24 bytes hold it with its terminator. Text already in out is
// kept.
void ValueManager::appendFormattedNumber(std::string& out, unsigned long long value) {
  char digits[24];
  int const end = std::snprintf(digits, sizeof digits, "%llu", value);
  for (int i = 0; i < end; ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one with 6 left
    // and one with 3 left, giving 1,234,567. The test on i keeps 123456 from starting with a
    // comma.
    if (i > 0 && (end - i) % 3 == 0) out += ',';
    out += digits[i];
  }
}

std::string ValueManager::formatNumberShareText(unsigned long long value) {
  return formatNumber(value);
}

std::string ValueManager::intToString(int value) {
  // The longest int text, -2147483648, takes 11 characters and a terminator.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return cutAtPoint(buffer);
}

std::string ValueManager::uLongLongToString(unsigned long long value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%llu", value);
  return cutAtPoint(buffer);
}

unsigned long long ValueManager::stringToULongLong(std::string text) {
  // strtoull takes "-1" as 2^64 - 1: an edited or damaged save would read a
  // full purse. A negative stored number is none.
  std::size_t const first = text.find_first_not_of(" \t\n\v\f\r");
  // Skips the same leading white space strtoull skips, so " -5" is caught as well as "-5".
  if (first != std::string::npos && text[first] == '-') return 0;
  // Base 0 reads "0x10" as 16 and "010" as 8; uLongLongToString writes no leading zeros, so its
  // texts come back as decimal. Text without a number gives 0. Past 2^64 - 1 the result is that
  // maximum with errno set to ERANGE, which getTgCount tests, so nothing that changes errno may
  // follow this call.
  return std::strtoull(text.c_str(), nullptr, 0);
}

char* ValueManager::stringToChar(std::string text) {
  // The extra byte takes the terminator that c_str supplies, so even an empty text gives a valid C
  // string.
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

char* ValueManager::charJoin(char const* a, char const* b) {
  // A null part counts as empty, so two nulls give an empty string.
  std::string joined = a != nullptr ? a : "";
  if (b != nullptr) joined += b;
  std::size_t length = joined.size();
  if (length > kJoinBufferSize - 1) {
    // Here length is the index of the first byte left out. If that is a continuation byte, its
    // character straddles the cut: for a three-byte character at 254 to 256, the loop steps from
    // 255 back to 254 and drops it whole.
    length = kJoinBufferSize - 1;
    // Back up to the lead byte of a character that would be split.
    while (length > 0 && (static_cast<unsigned char>(joined[length]) & 0xC0) == 0x80) --length;
  }
  // Allocated at full size even for a short join, as the header promises; bytes after the
  // terminator are not initialised.
  char* buffer = new char[kJoinBufferSize];
  std::memcpy(buffer, joined.data(), length);
  buffer[length] = '\0';
  return buffer;
}

std::string ValueManager::keyWithId(char const* prefix, int id) {
  return std::string(prefix) + intToString(id);
}

std::string ValueManager::replace(std::string text, std::string from, std::string to) {
  // An empty pattern matches at every position, so with an empty replacement the loop below would
  // never advance.
  if (from.empty()) return text;
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Continues after the inserted text, so a replacement that contains the pattern isn't matched
    // again: "a" to "aa" turns "aba" into "aabaa" and ends.
    at += to.size();
  }
  return text;
}

std::string ValueManager::getSystemFont() {
  switch (text::currentLanguage()) {
    case engine::LanguageType::CHINESE:
    case engine::LanguageType::KOREAN:
    case engine::LanguageType::TRADITIONAL_CHINESE:
    case engine::LanguageType::SIMPLIFIED_CHINESE:
      return "fonts/mplus-1c-heavy.ttf";
    default:
      return "fonts/GenShinGothic-Bold.ttf";
  }
}

engine::Color4B ValueManager::getOutlineColor(int kind) {
  switch (kind) {
    case 1:
      return {35, 86, 126, 0};
    case 2:
      return {81, 81, 81, 0};
    default:
      return {0, 0, 0, 255};
  }
}

std::string ValueManager::getStrActionCost(int id) {
  return L("YEN_FRONT") + formatNumber(getActionCost(id)) + L("YEN_REAR");
}

std::string ValueManager::getStrActionCount(int id) {
  return "×" + formatNumber(getActionCount(id));
}

std::string ValueManager::getStrActionGetMoney(int id) {
  return L("YEN_SECOND_FRONT") + formatNumber(getActionGetMoney(id)) + L("YEN_SECOND_REAR");
}

std::string ValueManager::getStrMoneyRate() {
  return L("YEN_SECOND_FRONT") + formatNumber(getMoneyRate()) + L("YEN_SECOND_REAR");
}

std::string ValueManager::getStrActionRank(int id) {
  // The rank becomes part of the text key, so rank 2 looks up "RANK_2".
  return L(keyWithId("RANK_", getActionRank(id)).c_str());
}

std::string ValueManager::getStrActionPowerRate(int id, int next) {
  // A nonzero next asks for the rank after the current one. At rank 4 that makes 5, which has no
  // multiplier and shows a dash.
  switch (getActionRank(id) + (next != 0 ? 1 : 0)) {
    case 1:
      return "×1";
    case 2:
      return "×2";
    case 3:
      return "×20";
    case 4:
      return "×200";
    case 5:
      return "-";
    default:
      return "";
  }
}

std::string ValueManager::getStrActionRnakupUnlockedLevel(int id) {
  int const level = getActionRnakupUnlockedLevel(id);
  // A requirement of 0 shows as a dash, not as a level; getStrActionRnakupCost treats a cost of 0
  // the same way.
  if (level == 0) return "-";
  return "Lv." + formatNumber(static_cast<unsigned long long>(level));
}

std::string ValueManager::getStrActionRnakupCost(int id) {
  unsigned long long const cost = getActionRnakupCost(id);
  if (cost == 0) return "-";
  return L("YEN_FRONT") + formatNumber(cost) + L("YEN_REAR");
}

std::string ValueManager::getStrLevel() { return "Lv." + formatNumber(getLevel()); }

std::string ValueManager::getStrOneTapMoney() { return formatNumber(getOneTapMoney()); }

std::string ValueManager::getStrUpdateLevelPlaySpot(int id) {
  return formatNumber(static_cast<unsigned long long>(getUpdateLevelPlaySpot(id)));
}

std::string ValueManager::getStrEngagedPerPlaySpot(int id) {
  return formatNumber(static_cast<unsigned long long>(getEngagedPerPlaySpot(id))) + L("PER");
}

std::string ValueManager::getStrTgCount() {
  // getTgCount stops at 2^31 - 1, so the signed conversion can't turn negative. Raising
  // kMaxItemCount would break that, here and in getStrOfCount.
  return intToString(static_cast<std::int32_t>(static_cast<std::uint32_t>(getTgCount())));
}

std::string ValueManager::getStrOfCount() {
  return intToString(static_cast<std::int32_t>(static_cast<std::uint32_t>(getOfCount())));
}

std::string ValueManager::getStrOfPlusPer() {
  // getOfUsedCount stops at 50, so the percent below reaches at most 1000 and stays far from the
  // wrap.
  auto const used = static_cast<std::uint32_t>(getOfUsedCount());
  // 20 x the low 32 bits, as a signed 32-bit product that wraps.
  auto const percent = static_cast<std::int32_t>(used * 20U);
  return L("PLUS") + intToString(percent) + L("PER");
}

std::string ValueManager::getStrActionGetPer() { return intToString(getActionGetPer()) + L("PER"); }

std::string ValueManager::getStrRankupCompletedPer() {
  int sum = 0;
  for (int id = 1; id <= kActionCount; ++id) sum += getActionRank(id) - 1;
  // 42 is 14 actions times the 3 rank-ups from rank 1 to 4, so a sum of 21 shows 50. It must
  // change along with kActionCount or kMaxRank.
  return percentText(static_cast<double>(sum) / 42.0);
}

std::string ValueManager::getStrClearedAchievementCount() {
  // The total is written out here and in the percentage below; both must follow kAchievementCount.
  return intToString(getClearedAchievementCount()) + "/50";
}

std::string ValueManager::getStrClearedAchievementPer() {
  return percentText(static_cast<double>(getClearedAchievementCount()) / 50.0);
}
