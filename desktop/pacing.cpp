// The model player. Every number it acts on comes from the game's own rules
// (prices, incomes, tap money, rank-up requirements, achievement tests, the
// clock rules and the date roll); the player only decides what to do next.
#include "desktop/pacing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/clock.h"
#include "engine/settings.h"
#include "game/achievement_rules.h"
#include "game/value_manager.h"

namespace desktop::pacing {

namespace {

using u64 = unsigned long long;
constexpr u64 kMax = std::numeric_limits<u64>::max();
constexpr std::int64_t kDateSeconds = 11;  // the date scene and its fades
constexpr double kLevelHorizon = 3600.0;   // active seconds a level is valued over
constexpr double kGoalSeconds = 600.0;     // an achievement is worth this much income at least
constexpr std::int64_t kBaseMoment = 1800000000;

u64 money() { return ValueManager::getValueULongLong("current_money_key"); }

void earn(u64 amount) {
  ValueManager::addValueULongLongSaturated("current_money_key", amount);
  ValueManager::addValueULongLongSaturated("total_money_key", amount);
}

void spend(u64 amount) {
  ValueManager::setValueULongLong("current_money_key", money() - std::min(amount, money()));
}

std::string claimKey(int id) { return ValueManager::keyWithId("is_get_achievement_key_", id); }

bool isClaimed(int id) { return ValueManager::getValueBool(claimKey(id).c_str()); }

// The count thresholds of the achievements about copies of one action.
struct CountGoal {
  int achievement;
  int action;
  u64 count;
};
constexpr CountGoal kCountGoals[] = {
    {9, 8, 20},   {10, 9, 20},  {11, 10, 20}, {12, 11, 20}, {13, 12, 20}, {14, 13, 20},
    {15, 14, 20}, {16, 1, 100}, {17, 2, 100}, {18, 3, 100}, {19, 4, 100}, {20, 5, 100},
    {21, 6, 100}, {22, 7, 100}, {23, 8, 90},  {24, 9, 80},  {25, 10, 70}, {26, 11, 60},
    {27, 12, 50}, {28, 13, 50}, {29, 14, 40},
};
constexpr int kFullRankAchievementBase = 29;  // achievement 29 + id: action id at rank 4

struct OutcomeGoal {
  int achievement;
  int spot;
  bool engaged;  // the outcome that clears it
};
constexpr OutcomeGoal kOutcomeGoals[] = {
    {44, 3, true}, {45, 13, true}, {46, 4, false}, {47, 8, false}, {48, 10, false}};
constexpr int kLastSpotAchievement = 49;
constexpr int kAllSpotsAchievement = 50;

struct Choice {
  int action = 0;
  bool rankup = false;
  u64 price = 0;  // of the step bought now
  double score = std::numeric_limits<double>::infinity();
};

class Player {
 public:
  explicit Player(const Profile& profile) : profile_(profile) {}

  Result run();

 private:
  std::int64_t now() const {
    return kBaseMoment + static_cast<std::int64_t>(profile_.seed % 1000003) * 7 + t_;
  }
  bool alwaysActive() const { return profile_.sessionsPerDay <= 0; }

  void startGame();
  void playSession(std::int64_t end);
  void settle();
  void advance(std::int64_t seconds);
  std::int64_t nextDeadline(std::int64_t end, const Choice& best) const;

  u64 rateWithCount(int id, u64 count) const;
  u64 rateWithRank(int id, int rank) const;
  double levelValue(u64 levels) const;
  double rankupsUnlockedValue(u64 levels) const;
  double usefulMoney();
  double achievementValue(int id) const;
  double secondsToAfford(u64 price) const;
  double perSecond() const;
  Choice bestPurchase();
  void buy(const Choice& choice);
  int bestSpot();
  void date(int spot);
  void claimAchievements();
  void useItems();
  void recoverStamina();
  void checkSums();

  void milestone(MilestoneKind kind, int id) {
    result_.milestones.push_back({kind, id, t_, active_});
  }
  void sample(bool force = false);

  const Profile& profile_;
  Result result_;
  std::int64_t t_ = 0;       // calendar seconds since the start
  std::int64_t active_ = 0;  // seconds played
  double tapCarry_ = 0;
  std::int64_t lastPurchase_ = 0;
  std::int64_t nextSample_ = 0;
  u64 lastIncome_ = 0;
  u64 lastPrice_[ValueManager::kActionCount]{};
  // Price of the copies still missing to each action's next count goal, kept
  // for the count it was worked out at.
  u64 goalCost_[ValueManager::kActionCount]{};
  u64 goalCostAtCount_[ValueManager::kActionCount]{};
  bool goalCostValid_[ValueManager::kActionCount]{};
  bool finishedChapters_ = false;
};

// The game's income with one action's count or rank changed for the asking.
template <typename T>
u64 rateWith(int id, T value, T (*get)(int), void (*set)(int, T)) {
  const T kept = get(id);
  set(id, value);
  const u64 rate = ValueManager::getMoneyRate();
  set(id, kept);
  return rate;
}

u64 Player::rateWithCount(int id, u64 count) const {
  return rateWith(id, count, &ValueManager::getActionCount, &ValueManager::setActionCount);
}

u64 Player::rateWithRank(int id, int rank) const {
  return rateWith(id, rank, &ValueManager::getActionRank, &ValueManager::setActionRank);
}

// Money a gain of levels brings through taps over the valuation horizon.
double Player::levelValue(u64 levels) const {
  const u64 level = ValueManager::getLevel();
  levels = std::min(levels, ValueManager::kMaxLevel - std::min(level, ValueManager::kMaxLevel));
  const double before = static_cast<double>(level);
  const double after = before + static_cast<double>(levels);
  return profile_.tapsPerSecond * (after * after - before * before) * kLevelHorizon;
}

// Income of the rank-ups still waiting for the hero's level, shared out by how
// much of the way there a gain of levels goes.
double Player::rankupsUnlockedValue(u64 levels) const {
  const u64 level = ValueManager::getLevel();
  const u64 rate = ValueManager::getMoneyRate();
  double value = 0;
  for (int id = 1; id <= ValueManager::kActionCount; ++id) {
    const int rank = ValueManager::getActionRank(id);
    if (!ValueManager::isGetAction(id) || rank >= ValueManager::kMaxRank) continue;
    const auto needed = static_cast<u64>(ValueManager::getActionRnakupUnlockedLevel(id));
    if (needed <= level) continue;
    const double share =
        std::min(1.0, static_cast<double>(levels) / static_cast<double>(needed - level));
    value += share * static_cast<double>(rateWithRank(id, rank + 1) - rate) * kLevelHorizon;
  }
  return value;
}

// Money that still buys something worth having: every rank-up left, the runs
// to the count goals and the copies that pay back within a day. Money held
// beyond it is not at stake in a date.
double Player::usefulMoney() {
  const u64 rate = ValueManager::getMoneyRate();
  double useful = 0;
  for (int id = 1; id <= ValueManager::kActionCount; ++id) {
    const u64 count = ValueManager::getActionCount(id);
    const int kept = ValueManager::getActionRank(id);
    for (int rank = kept; rank < ValueManager::kMaxRank && count > 0; ++rank) {
      ValueManager::setActionRank(id, rank);
      useful += static_cast<double>(ValueManager::getActionRnakupCost(id));
    }
    ValueManager::setActionRank(id, kept);
    const u64 price = ValueManager::getActionCost(id);
    const double gain = static_cast<double>(rateWithCount(id, count + 1) - rate);
    if (gain > 0 && static_cast<double>(price) / gain < 86400) useful += static_cast<double>(price);
    const int i = id - 1;
    if (goalCostValid_[i] && goalCostAtCount_[i] == count)
      useful += static_cast<double>(goalCost_[i]);
  }
  return useful;
}

// A player who plays for the achievements wants each one at least as much as
// a few minutes of income, even once its levels no longer count.
double Player::achievementValue(int id) const {
  return std::max(levelValue(static_cast<u64>(ValueManager::getAchievementUpdateLevel(id))),
                  kGoalSeconds * static_cast<double>(ValueManager::getMoneyRate()));
}

double Player::perSecond() const {
  return static_cast<double>(ValueManager::getMoneyRate()) +
         profile_.tapsPerSecond * static_cast<double>(ValueManager::getOneTapMoney());
}

double Player::secondsToAfford(u64 price) const {
  const u64 held = money();
  if (held >= price) return 0;
  const double rate = perSecond();
  if (rate <= 0) return std::numeric_limits<double>::infinity();
  return std::ceil(static_cast<double>(price - held) / rate);
}

// Whichever copy, rank-up or run of copies towards a count achievement pays
// back soonest (waiting for the money included).
Choice Player::bestPurchase() {
  Choice best;
  const u64 rate = ValueManager::getMoneyRate();
  const u64 level = ValueManager::getLevel();
  auto consider = [&](int id, bool rankup, u64 stepPrice, u64 totalPrice, double gain) {
    if (gain <= 0) return;
    const double score = secondsToAfford(stepPrice) + static_cast<double>(totalPrice) / gain;
    if (score < best.score) best = Choice{id, rankup, stepPrice, score};
  };
  for (int id = 1; id <= ValueManager::kActionCount; ++id) {
    const u64 count = ValueManager::getActionCount(id);
    const u64 price = ValueManager::getActionCost(id);
    if (count < kMax) {
      consider(id, false, price, price, static_cast<double>(rateWithCount(id, count + 1) - rate));
    }

    // The next count goal of this action, bought as one run.
    for (const CountGoal& goal : kCountGoals) {
      if (goal.action != id || count >= goal.count || isClaimed(goal.achievement)) continue;
      const int i = id - 1;
      if (!goalCostValid_[i] || goalCostAtCount_[i] != count) {
        u64 total = 0;
        for (u64 c = count; c < goal.count; ++c) {
          ValueManager::setActionCount(id, c);
          total = ValueManager::plusSaturated(total, ValueManager::getActionCost(id));
        }
        ValueManager::setActionCount(id, count);
        goalCost_[i] = total;
        goalCostAtCount_[i] = count;
        goalCostValid_[i] = true;
      }
      const double gain =
          static_cast<double>(rateWithCount(id, goal.count) - rate) +
          levelValue(static_cast<u64>(ValueManager::getAchievementUpdateLevel(goal.achievement))) /
              kLevelHorizon;
      consider(id, false, price, goalCost_[i], gain);
      break;
    }

    const int rank = ValueManager::getActionRank(id);
    if (count == 0 || rank >= ValueManager::kMaxRank) continue;
    if (level < static_cast<u64>(ValueManager::getActionRnakupUnlockedLevel(id))) continue;
    const u64 rankPrice = ValueManager::getActionRnakupCost(id);
    double gain = static_cast<double>(rateWithRank(id, rank + 1) - rate);
    if (rank + 1 == ValueManager::kMaxRank) {
      const int achievement = kFullRankAchievementBase + id;
      gain += levelValue(static_cast<u64>(ValueManager::getAchievementUpdateLevel(achievement))) /
              kLevelHorizon;
    }
    consider(id, true, rankPrice, rankPrice, gain);
  }
  return best;
}

void Player::buy(const Choice& choice) {
  const int id = choice.action;
  spend(choice.price);
  ++result_.purchases;
  if (t_ - lastPurchase_ > result_.longestWaitSeconds) {
    result_.longestWaitSeconds = t_ - lastPurchase_;
    result_.longestWaitEnd = t_;
  }
  lastPurchase_ = t_;
  if (choice.rankup) {
    const std::string key = ValueManager::keyWithId("action_rank_key_", id);
    const int rank = ValueManager::getActionRank(id) + 1;
    ValueManager::setValueULongLong(key.c_str(), static_cast<u64>(rank));
    ValueManager::setActionRank(id, rank);
    milestone(MilestoneKind::RANKUP, id * 10 + rank);
    return;
  }
  const std::string key = ValueManager::keyWithId("action_count_key_", id);
  const u64 count = ValueManager::getActionCount(id) + 1;
  ValueManager::setValueULongLong(key.c_str(), count);
  ValueManager::setActionCount(id, count);
  // The first copy plays the action's chapter.
  if (count == 1) milestone(MilestoneKind::CHAPTER, id);
}

// The open spot whose date is worth most, counting the chance of losing the
// money held; 0 when no date is worth its risk now.
int Player::bestSpot() {
  const auto income = static_cast<double>(ValueManager::getMoneyRate());
  const double held = std::min(static_cast<double>(money()), usefulMoney());
  int unvisited = 0;
  for (int spot = 1; spot <= ValueManager::kPlaySpotCount; ++spot) {
    if (!ValueManager::getValueBool(
            ValueManager::keyWithId("is_went_play_spot_key_", spot).c_str()))
      ++unvisited;
  }
  int best = 0;
  double bestValue = 0;
  for (int spot = 1; spot <= ValueManager::kPlaySpotCount; ++spot) {
    if (spot > 1 && !ValueManager::isGetAction(spot - 1)) continue;
    const double engaged = ValueManager::getEngagedPerPlaySpot(spot) / 100.0;
    const auto levels = static_cast<u64>(ValueManager::getUpdateLevelPlaySpot(spot));
    double value =
        (1 - engaged) * (levelValue(levels) + rankupsUnlockedValue(levels)) - engaged * held;
    for (const OutcomeGoal& goal : kOutcomeGoals) {
      if (goal.spot != spot || isClaimed(goal.achievement)) continue;
      const double chance = goal.engaged ? engaged : 1 - engaged;
      value += chance * achievementValue(goal.achievement);
    }
    const bool visited =
        ValueManager::getValueBool(ValueManager::keyWithId("is_went_play_spot_key_", spot).c_str());
    if (!visited) {
      double reward = ValueManager::getAchievementUpdateLevel(kAllSpotsAchievement) /
                      static_cast<double>(unvisited);
      if (spot == ValueManager::kPlaySpotCount)
        reward += ValueManager::getAchievementUpdateLevel(kLastSpotAchievement);
      value += std::max(levelValue(static_cast<u64>(reward)), kGoalSeconds * income) + 1;
    }
    if (value > bestValue) {
      bestValue = value;
      best = spot;
    }
  }
  return best;
}

void Player::date(int spot) {
  const u64 held = money();
  ++result_.dates;
  if (ValueManager::startPlaySpotDate(spot, ValueManager::getStamina(), held)) {
    ++result_.engagedDates;
    result_.lostMoney = ValueManager::plusSaturated(result_.lostMoney, held);
    spend(held);
  }
  advance(kDateSeconds);
}

void Player::claimAchievements() {
  for (int id = 1; id <= ValueManager::kAchievementCount; ++id) {
    if (isClaimed(id) || !achievement_rules::isCleared(id)) continue;
    const u64 level = ValueManager::getLevel();
    const auto reward = static_cast<u64>(ValueManager::getAchievementUpdateLevel(id));
    const u64 raised =
        std::min(ValueManager::kMaxLevel, ValueManager::plusSaturated(level, reward));
    ValueManager::setValueULongLong("hero_level_key", raised);
    ValueManager::setLevel(raised);
    ValueManager::setValueBool(claimKey(id).c_str(), true);
    milestone(MilestoneKind::ACHIEVEMENT, id);
  }
  if (!finishedChapters_ &&
      ValueManager::getClearedAchievementCount() == ValueManager::kAchievementCount) {
    // The achievement screen, visited with all fifty cleared, opens the last chapter.
    ValueManager::setValueBool("is_get_all_achievement_key", true);
    milestone(MilestoneKind::CHAPTER, 15);
    finishedChapters_ = true;
  }
}

void Player::useItems() {
  while (ValueManager::getOfCount() > 0 &&
         ValueManager::getOfUsedCount() < ValueManager::kMaxOfUsed) {
    ValueManager::setValueULongLong("of_count_key", ValueManager::getOfCount() - 1);
    ValueManager::setValueULongLong("of_used_count_key", ValueManager::getOfUsedCount() + 1);
  }
  if (!ValueManager::isLockedMovieAd()) {
    ValueManager::setPlusTgCount(1);
    ValueManager::saveNowMoment("play_movie_ad_time_key");
  }
  if (ValueManager::getTgCount() > 0 && !ValueManager::isTgTime()) {
    ValueManager::saveNowMoment("use_tg_time_key");
    ValueManager::setPlusTgCount(-1);
  }
}

void Player::recoverStamina() {
  // The home screen ticks once a second; the run lands on each deadline, so
  // repeating the tick here catches up exactly as the seconds would.
  for (int i = 0; i < 3; ++i) ValueManager::recoveryStamina();
}

void Player::checkSums() {
  const u64 income = ValueManager::getMoneyRate();
  if (income < lastIncome_) {
    result_.faults.push_back("income fell from " + std::to_string(lastIncome_) + " to " +
                             std::to_string(income) + " at " + std::to_string(t_) + " s");
  }
  lastIncome_ = income;
  for (int id = 1; id <= ValueManager::kActionCount; ++id) {
    const u64 price = ValueManager::getActionCost(id);
    if (price < lastPrice_[id - 1]) {
      result_.faults.push_back("price of action " + std::to_string(id) + " fell from " +
                               std::to_string(lastPrice_[id - 1]) + " to " + std::to_string(price));
    }
    lastPrice_[id - 1] = price;
  }
}

void Player::settle() {
  for (;;) {
    useItems();
    recoverStamina();
    claimAchievements();
    Choice best = bestPurchase();
    if (best.action != 0 && money() >= best.price) {
      buy(best);
      checkSums();
      continue;
    }
    if (ValueManager::getStamina() > 0) {
      if (const int spot = bestSpot()) {
        date(spot);
        continue;
      }
    }
    return;
  }
}

void Player::advance(std::int64_t seconds) {
  // Seconds on the home screen pay its whole income, as away seconds do.
  const u64 income = ValueManager::getMoneyRate();
  const u64 tap = ValueManager::getOneTapMoney();
  tapCarry_ += profile_.tapsPerSecond * static_cast<double>(seconds);
  const auto taps = static_cast<u64>(std::floor(tapCarry_));
  tapCarry_ -= static_cast<double>(taps);
  earn(ValueManager::timesSaturated(income, static_cast<u64>(seconds)));
  earn(ValueManager::timesSaturated(tap, taps));
  ValueManager::addValueULongLongSaturated("tap_count_key", taps);
  t_ += seconds;
  active_ += seconds;
  sample();
}

std::int64_t Player::nextDeadline(std::int64_t end, const Choice& best) const {
  std::int64_t wait = end - t_;
  if (best.action != 0) {
    const double afford = secondsToAfford(best.price);
    if (afford < static_cast<double>(wait)) wait = static_cast<std::int64_t>(afford);
  }
  if (ValueManager::getStamina() < ValueManager::kMaxStamina) {
    const std::int64_t since = ValueManager::secondsSinceMoment("play_spot_time_key");
    wait = std::min(wait, std::max<std::int64_t>(1, 1201 - since));
  }
  if (ValueManager::isTgTime()) {
    const std::int64_t since = ValueManager::secondsSinceMoment("use_tg_time_key");
    wait = std::min(wait, std::max<std::int64_t>(1, 21 - since));
  }
  if (ValueManager::isLockedMovieAd()) {
    const std::int64_t since = ValueManager::secondsSinceMoment("play_movie_ad_time_key");
    wait = std::min(wait, std::max<std::int64_t>(1, 1800 - since));
  }
  // Long jumps still leave a curve behind them.
  wait = std::min(wait, std::max<std::int64_t>(60, t_ / 50));
  return std::max<std::int64_t>(1, wait);
}

void Player::sample(bool force) {
  if (!force && t_ < nextSample_) return;
  const u64 tap = ValueManager::getOneTapMoney();
  result_.samples.push_back({t_, active_, money(), ValueManager::getMoneyRate(),
                             static_cast<u64>(profile_.tapsPerSecond * static_cast<double>(tap)),
                             ValueManager::getLevel()});
  nextSample_ = t_ + std::max<std::int64_t>(10, t_ / 100);
}

void Player::startGame() {
  // A fresh installation as its first home screen leaves it, and what the
  // tutorial gives: one Of item and 2000 yen.
  ValueManager::setValueULongLong("play_spot_stamina_key", ValueManager::kMaxStamina);
  engine::Settings::getInstance().setIntegerForKey("save_back_ground_time_key", 1);
  ValueManager::loadStatus();
  ValueManager::setValueULongLong("of_count_key", 1);
  earn(2000);
  milestone(MilestoneKind::CHAPTER, 0);
  sample(true);
}

void Player::playSession(std::int64_t end) {
  while (t_ < end && !finishedChapters_) {
    settle();
    if (finishedChapters_) break;
    advance(nextDeadline(end, bestPurchase()));
  }
}

Result Player::run() {
  engine::WallClock::setSource([this] { return static_cast<double>(now()); });
  startGame();
  const auto limit = static_cast<std::int64_t>(profile_.maxDays * 86400.0);
  if (alwaysActive()) {
    playSession(limit);
  } else {
    const std::int64_t period = 86400 / profile_.sessionsPerDay;
    const std::int64_t length =
        std::min<std::int64_t>(period, static_cast<std::int64_t>(profile_.minutesPerSession) * 60);
    for (std::int64_t start = 0; start < limit && !finishedChapters_; start += period) {
      if (start > t_) {
        t_ = start;
        ValueManager::plusBackgroundTimeMoney();
        checkSums();
      }
      playSession(start + length);
      ValueManager::saveBackgroundTime();
    }
  }
  sample(true);
  result_.finished = finishedChapters_;
  for (int id = 1; id <= ValueManager::kAchievementCount; ++id) {
    if (!isClaimed(id)) result_.finished = false;
  }
  result_.calendarSeconds = t_;
  result_.activeSeconds = active_;
  return std::move(result_);
}

void clearStore() {
  auto& store = engine::Settings::getInstance();
  for (const auto& entry : store.dump()) store.removeKey(entry.key.c_str());
}

}  // namespace

const char* milestoneKindName(MilestoneKind kind) {
  switch (kind) {
    case MilestoneKind::CHAPTER:
      return "chapter";
    case MilestoneKind::RANKUP:
      return "rankup";
    case MilestoneKind::ACHIEVEMENT:
      return "achievement";
  }
  return "";
}

Result simulate(const Profile& profile) {
  // A save on disk is never played into: the run needs a store of its own.
  engine::Settings::getInstance().close();
  clearStore();
  ValueManager::loadStatus();
  Player player(profile);
  Result result = player.run();
  engine::WallClock::useSystemClock();
  clearStore();
  ValueManager::loadStatus();
  return result;
}

}  // namespace desktop::pacing
