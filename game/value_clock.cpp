// Wall-clock rules: offline earnings, stamina, notifications, boosts and locks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <utility>

#include "engine/clock.h"
#include "engine/settings.h"
#include "game/value_manager.h"
#include "platform/local_notification.h"
#include "text/localized_string.h"

namespace {

constexpr std::int64_t kStaminaPeriod = 1200;
constexpr std::int64_t kMovieLockSeconds = 1800;
constexpr std::int64_t kShareLockSeconds = 10800;

engine::Settings& store() { return engine::Settings::getInstance(); }

int readInt(char const* key) { return store().getIntegerForKey(key, 0); }

// Moments are kept as the low 32 bits of Unix seconds and compared modulo
// 2^32, so the rules read the same on both sides of 2038.
std::int32_t lowBits(std::int64_t moment) {
  // Going through unsigned reduces the moment modulo 2^32: 2147483648, one past the signed range,
  // is kept as -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(moment));
}

// What a never-stored moment (0) reads as: long enough ago for every period.
constexpr std::int64_t kNeverSeconds = std::numeric_limits<std::int32_t>::max();

// Dates and weekdays repeat every 28 years from 1901 to 2099.
constexpr std::int64_t kTwentyEightYears = 10227LL * 86400;
constexpr std::int64_t kLatest32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kEarliest32 = std::numeric_limits<std::int32_t>::min();

// A 32-bit time_t (32-bit Android, armv7) ends in January 2038, so a moment
// outside its range is read whole 28-year steps nearer and its year put back.
// Done on every CPU, so all of them show the same text.
std::tm localTime(std::int64_t moment) {
  std::int64_t steps = 0;
  if (moment > kLatest32) {
    steps = (moment - kLatest32 + kTwentyEightYears - 1) / kTwentyEightYears;
  } else if (moment < kEarliest32) {
    steps = -((kEarliest32 - moment + kTwentyEightYears - 1) / kTwentyEightYears);
  }
  auto const t = static_cast<std::time_t>(moment - steps * kTwentyEightYears);
  std::tm parts{};
  localtime_r(&t, &parts);
  parts.tm_year += static_cast<int>(steps * 28);
  return parts;
}

}  // namespace

void ValueManager::saveMoment(char const* key, std::int64_t moment) {
  store().setIntegerForKey(key, lowBits(moment));
}

void ValueManager::saveNowMoment(char const* key) { saveMoment(key, engine::WallClock::now()); }

std::int64_t ValueManager::secondsSinceMoment(char const* key) {
  int const stored = readInt(key);
  if (stored == 0) return kNeverSeconds;
  std::int64_t const now = engine::WallClock::now();
  // Unsigned subtraction wraps without overflow and the cast restores the sign: stored 2147483647
  // and now 2147483658, whose low bits read as -2147483638, still differ by 11. This holds for
  // gaps under 2^31 seconds.
  auto const since = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                               static_cast<std::uint32_t>(stored));
  if (since >= 0) return since;
  // A moment from a clock that ran ahead becomes now, so no period it starts
  // can outlast its own length once the clock is back.
  saveMoment(key, now);
  return 0;
}

// Counts back from the 64-bit clock, since the key alone has lost the high bits. A never-stored
// key gives a moment 2^31 - 1 seconds ago.
std::int64_t ValueManager::momentOf(char const* key) {
  std::int64_t const since = secondsSinceMoment(key);
  return engine::WallClock::now() - since;
}

void ValueManager::saveBackgroundTime() { saveNowMoment("save_back_ground_time_key"); }

namespace {
unsigned long long backgroundTimeMoneyPaid = 0;
}  // namespace

unsigned long long ValueManager::takeBackgroundTimeMoneyPaid() {
  return std::exchange(backgroundTimeMoneyPaid, 0);
}

void ValueManager::plusBackgroundTimeMoney() {
  backgroundTimeMoneyPaid = 0;
  int const saved = readInt("save_back_ground_time_key");
  if (saved == 0 || saved == 1) return;
  loadStatus();
  std::int64_t const elapsed =
      std::min(secondsSinceMoment("save_back_ground_time_key"), kMaxOfflineSeconds);
  // In whole yen, as the money ticks pay: a double would round large incomes.
  unsigned long long gain = 0;
  if (elapsed > 0) gain = timesSaturated(getMoneyRate(), static_cast<unsigned long long>(elapsed));
  unsigned long long const before = getValueULongLong("current_money_key");
  backgroundTimeMoneyPaid = addValueULongLongSaturated("current_money_key", gain) - before;
  addValueULongLongSaturated("total_money_key", gain);
  // Paid time is spent: a game ended before its next time save (killed,
  // crashed) would otherwise be paid the same time again at the next launch.
  saveBackgroundTime();
  recoveryStaminaFromBackground();
}

void ValueManager::recoveryStaminaFromBackground() {
  unsigned long long stamina = getStamina();
  if (stamina >= kMaxStamina) return;
  std::int64_t const since = secondsSinceMoment("play_spot_time_key");
  std::int64_t const periods = since / kStaminaPeriod;
  if (periods > 0) {
    stamina = plusSaturated(stamina, static_cast<unsigned long long>(periods));
    if (stamina > kMaxStamina) stamina = kMaxStamina;
  }
  setValueULongLong("play_spot_stamina_key", stamina);
  // The part of a period already waited carries over.
  saveMoment("play_spot_time_key", engine::WallClock::now() - since % kStaminaPeriod);
}

void ValueManager::recoveryStamina() {
  unsigned long long const stamina = getStamina();
  if (stamina >= kMaxStamina) return;
  std::int64_t const since = secondsSinceMoment("play_spot_time_key");
  if (since > kStaminaPeriod) {
    setValueULongLong("play_spot_stamina_key", stamina + 1);
    saveMoment("play_spot_time_key", engine::WallClock::now() - since + kStaminaPeriod);
  }
}

int ValueManager::getNotificationDelay(int kind) {
  if (kind == 1) {
    int next = 0;
    for (int id = 1; id <= kActionCount && next == 0; ++id) {
      if (getActionCount(id) == 0) next = id;
    }
    if (next == 0) return -1;
    unsigned long long const price = getActionCost(next);
    unsigned long long const money = getValueULongLong("current_money_key");
    unsigned long long const rate = getMoneyRate();
    if (money > price || rate == 0) return -1;
    // Whole seconds first: a wait of 3600.5 s still fits the hour.
    double const wait = std::trunc(static_cast<double>(price - money) / static_cast<double>(rate));
    if (wait > static_cast<double>(kMaxOfflineSeconds)) return -1;
    return static_cast<int>(wait);
  }
  if (kind == 2) {
    switch (getStamina()) {
      case 0:
        return 3600;
      case 1:
        return 2400;
      case 2:
        return 1200;
      default:
        return -1;
    }
  }
  return -1;
}

void ValueManager::setNotification(int kind) {
  int const delay = getNotificationDelay(kind);
  if (delay < 0) return;
  char const* key = kind == 1 ? "NOTIFICATION_GET_ACTION" : "NOTIFICATION_RECOVERY_STAMINA_ALL";
  LocalNotification::show(LocalizedString(key, ""), delay, kind);
}

void ValueManager::endTgUseAheadOfNow() {
  int const stored = readInt("use_tg_time_key");
  if (stored == 0) return;
  auto const ahead = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(stored) - static_cast<std::uint32_t>(engine::WallClock::now()));
  if (ahead > 0) store().setIntegerForKey("use_tg_time_key", 0);
}

bool ValueManager::isTgTime() {
  return readInt("use_tg_time_key") != 0 &&
         secondsSinceMoment("use_tg_time_key") <= kTgBoostSeconds;
}

void ValueManager::setPlusTgCount(int n) {
  auto const count = static_cast<long long>(getTgCount()) + n;
  setValueULongLong("ts_count_key", static_cast<unsigned long long>(std::clamp(
                                        count, 0LL, static_cast<long long>(kMaxItemCount))));
}

void ValueManager::saveGetTgTime() { saveNowMoment("get_tg_time_key"); }

// Unlocks at exactly 10800 s. A never-stored moment reads as far older, so there is no lock before
// the first save.
bool ValueManager::isLimitSharePowerupTime() {
  return secondsSinceMoment("get_tg_time_key") < kShareLockSeconds;
}

bool ValueManager::isLockedMovieAd() {
  return secondsSinceMoment("play_movie_ad_time_key") < kMovieLockSeconds;
}

bool ValueManager::isVisibleAd() { return true; }

bool ValueManager::isVisibleMovieAd() { return true; }

std::string ValueManager::getNextGetTgTime() {
  if (!isLimitSharePowerupTime()) return "";
  std::tm const at = localTime(momentOf("get_tg_time_key") + kShareLockSeconds);
  return std::string(LocalizedString("SHARE_UNLOCKED_TIME", "")) + " " + intToString(at.tm_hour) +
         LocalizedString("CORON", "") + intToString(at.tm_min);
}

std::string ValueManager::getStrRecoveryAllTime() {
  std::tm const at = localTime(momentOf("play_spot_time_key") + 3600);
  // Pads a single digit, so minute 5 shows as 05.
  auto twoDigits = [](int v) {
    std::string text = intToString(v);
    return text.size() < 2 ? "0" + text : text;
  };
  return twoDigits(at.tm_hour) + LocalizedString("CORON", "") + twoDigits(at.tm_min);
}
