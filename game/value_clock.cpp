// Wall-clock rules: offline earnings, stamina, notifications, boosts and locks.
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>

#include "engine/clock.h"
#include "engine/settings.h"
#include "game/value_manager.h"
#include "platform/local_notification.h"
#include "text/localized_string.h"

namespace {

constexpr std::int64_t kStaminaPeriod = 1200;
constexpr std::int64_t kMaxOfflineSeconds = 3600;
constexpr std::int64_t kTgBoostSeconds = 20;
constexpr std::int64_t kMovieLockSeconds = 1800;
constexpr std::int64_t kShareLockSeconds = 10800;
constexpr unsigned long long kMaxStamina = 3;

engine::Settings& store() { return engine::Settings::getInstance(); }

int readInt(char const* key) { return store().getIntegerForKey(key, 0); }

// Moments live in 32-bit keys; keep a moved moment inside their range.
int clampToInt(std::int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

std::tm localTime(std::int64_t moment) {
  auto const t = static_cast<std::time_t>(moment);
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts;
}

}  // namespace

void ValueManager::saveNowMoment(char const* key) {
  store().setIntegerForKey(key, clampToInt(engine::WallClock::now()));
}

std::int64_t ValueManager::secondsSinceMoment(char const* key) {
  return engine::WallClock::now() - readInt(key);
}

void ValueManager::saveBackgroundTime() {
  store().setIntegerForKey("save_back_ground_time_key", clampToInt(engine::WallClock::now()));
}

void ValueManager::plusBackgroundTimeMoney() {
  int const saved = readInt("save_back_ground_time_key");
  if (saved == 0 || saved == 1) return;
  loadStatus();
  auto elapsed = static_cast<std::int32_t>(engine::WallClock::now() - saved);
  if (elapsed > kMaxOfflineSeconds) elapsed = static_cast<std::int32_t>(kMaxOfflineSeconds);
  unsigned long long gain = 0;
  if (elapsed > 0) gain = doubleToULongLong(static_cast<double>(getMoneyRate()) * elapsed);
  addValueULongLongSaturated("current_money_key", gain);
  addValueULongLongSaturated("total_money_key", gain);
  recoveryStaminaFromBackground();
}

void ValueManager::recoveryStaminaFromBackground() {
  unsigned long long stamina = getValueULongLong("play_spot_stamina_key");
  if (stamina == kMaxStamina) return;
  int const reference = readInt("play_spot_time_key");
  std::int64_t const periods = (engine::WallClock::now() - reference) / kStaminaPeriod;
  if (periods > 0) {
    stamina = plusSaturated(stamina, static_cast<unsigned long long>(periods));
    if (stamina > kMaxStamina) stamina = kMaxStamina;
  }
  setValueULongLong("play_spot_stamina_key", stamina);
  store().setIntegerForKey("play_spot_time_key", clampToInt(reference + periods * kStaminaPeriod));
}

void ValueManager::recoveryStamina() {
  unsigned long long const stamina = getValueULongLong("play_spot_stamina_key");
  if (stamina == kMaxStamina) return;
  int const reference = readInt("play_spot_time_key");
  if (engine::WallClock::now() - reference > kStaminaPeriod) {
    setValueULongLong("play_spot_stamina_key", stamina + 1);
    store().setIntegerForKey("play_spot_time_key", clampToInt(reference + kStaminaPeriod));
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
    switch (getValueULongLong("play_spot_stamina_key")) {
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

bool ValueManager::isTgTime() {
  int const usedAt = readInt("use_tg_time_key");
  return usedAt != 0 && engine::WallClock::now() - usedAt <= kTgBoostSeconds;
}

void ValueManager::setPlusTgCount(int n) {
  auto const count = static_cast<std::int32_t>(static_cast<std::uint32_t>(getTgCount()));
  // A signed 32-bit sum that wraps instead of overflowing.
  auto const sum =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + static_cast<std::uint32_t>(n));
  setValueULongLong("ts_count_key",
                    static_cast<unsigned long long>(static_cast<std::int64_t>(sum)));
}

void ValueManager::saveGetTgTime() {
  store().setIntegerForKey("get_tg_time_key", clampToInt(engine::WallClock::now()));
}

bool ValueManager::isLimitSharePowerupTime() {
  return engine::WallClock::now() < std::int64_t{readInt("get_tg_time_key")} + kShareLockSeconds;
}

bool ValueManager::isLockedMovieAd() {
  return engine::WallClock::now() <
         std::int64_t{readInt("play_movie_ad_time_key")} + kMovieLockSeconds;
}

bool ValueManager::isVisibleAd() { return true; }

bool ValueManager::isVisibleMovieAd() { return true; }

std::string ValueManager::getNextGetTgTime() {
  if (!isLimitSharePowerupTime()) return "";
  std::tm const at = localTime(std::int64_t{readInt("get_tg_time_key")} + kShareLockSeconds);
  return std::string(LocalizedString("SHARE_UNLOCKED_TIME", "")) + " " + intToString(at.tm_hour) +
         LocalizedString("CORON", "") + intToString(at.tm_min);
}

std::string ValueManager::getStrRecoveryAllTime() {
  std::tm const at = localTime(std::int64_t{readInt("play_spot_time_key")} + 3600);
  auto twoDigits = [](int v) {
    std::string text = intToString(v);
    return text.size() < 2 ? "0" + text : text;
  };
  return twoDigits(at.tm_hour) + LocalizedString("CORON", "") + twoDigits(at.tm_min);
}
