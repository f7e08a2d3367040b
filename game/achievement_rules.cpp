/*
 * Answers, for an achievement id, whether its goal is met and whether it is unlocked, from one
 * constant table. Each row pairs a goal (a subject with its action, threshold or flag) with an
 * unlock condition, and small constexpr builders fill in the fields that its kind uses. Both
 * queries fetch the row by id and switch on one half of it, reading ValueManager afresh and
 * storing nothing. The halves are independent: a goal can be met while its unlock condition is
 * not, so a caller that needs both must ask both.
 */
#include "game/achievement_rules.h"

#include "game/value_manager.h"

namespace {

enum class Subject {
  TapCount,     // "tap_count_key" >= threshold
  HeroLevel,    // hero level >= threshold
  ActionCount,  // copies of `action` >= threshold
  ActionRank,   // rank of `action` >= threshold
  Flag,         // the boolean key `flag` is true
  AllSpotsWent  // every play spot has been visited
};

enum class Unlock {
  Always,
  ActionOwned,     // `unlockAction` is owned
  AllActionsOwned  // every action is owned
};

// Fields that a row's kind does not use are 0 or null and are not read. A row missing at the end
// of the table would be zero-filled, which reads as TapCount >= 0 with Unlock::Always: cleared and
// unlocked from the start.
struct Rule {
  Subject subject;
  int action;
  unsigned long long threshold;
  // Only the pointer is kept, so the text must outlive the table, as string literals do.
  char const* flag;
  Unlock unlock;
  int unlockAction;
};

constexpr Rule taps(unsigned long long n) {
  return {Subject::TapCount, 0, n, nullptr, Unlock::Always, 0};
}
constexpr Rule level(unsigned long long n) {
  return {Subject::HeroLevel, 0, n, nullptr, Unlock::Always, 0};
}
// One action serves both halves: copies(8, 20) unlocks once action 8 is owned and clears at 20
// copies.
constexpr Rule copies(int action, unsigned long long n) {
  return {Subject::ActionCount, action, n, nullptr, Unlock::ActionOwned, action};
}
// Rank 4 is the top, three rank-ups above rank 1.
constexpr Rule fullRank(int action) {
  return {Subject::ActionRank, action, 4, nullptr, Unlock::ActionOwned, action};
}
// In the rows below, unlockAction is one less than the spot number in the key: spot 3 goes with
// action 2, spot 15 with action 14.
constexpr Rule outcome(char const* flag, int unlockAction) {
  return {Subject::Flag, 0, 0, flag, Unlock::ActionOwned, unlockAction};
}

constexpr Rule everySpotWent() {
  return {Subject::AllSpotsWent, 0, 0, nullptr, Unlock::AllActionsOwned, 0};
}

// Index id - 1. The rewards are ValueManager::Achievement::UPDATE_LEVEL.
constexpr Rule kRules[ValueManager::kAchievementCount] = {
    taps(3000),                               // 1
    taps(5000),                               // 2
    taps(7500),                               // 3
    taps(10000),                              // 4
    level(5000),                              // 5
    level(10000),                             // 6
    level(30000),                             // 7
    level(50000),                             // 8
    copies(8, 20),                            // 9
    copies(9, 20),                            // 10
    copies(10, 20),                           // 11
    copies(11, 20),                           // 12
    copies(12, 20),                           // 13
    copies(13, 20),                           // 14
    copies(14, 20),                           // 15
    copies(1, 100),                           // 16
    copies(2, 100),                           // 17
    copies(3, 100),                           // 18
    copies(4, 100),                           // 19
    copies(5, 100),                           // 20
    copies(6, 100),                           // 21
    copies(7, 100),                           // 22
    copies(8, 90),                            // 23
    copies(9, 80),                            // 24
    copies(10, 70),                           // 25
    copies(11, 60),                           // 26
    copies(12, 50),                           // 27
    copies(13, 50),                           // 28
    copies(14, 40),                           // 29
    fullRank(1),                              // 30
    fullRank(2),                              // 31
    fullRank(3),                              // 32
    fullRank(4),                              // 33
    fullRank(5),                              // 34
    fullRank(6),                              // 35
    fullRank(7),                              // 36
    fullRank(8),                              // 37
    fullRank(9),                              // 38
    fullRank(10),                             // 39
    fullRank(11),                             // 40
    fullRank(12),                             // 41
    fullRank(13),                             // 42
    fullRank(14),                             // 43
    outcome("engaged_play_spot_3_key", 2),    // 44
    outcome("engaged_play_spot_13_key", 12),  // 45
    outcome("escaped_play_spot_4_key", 3),    // 46
    outcome("escaped_play_spot_8_key", 7),    // 47
    outcome("escaped_play_spot_10_key", 9),   // 48
    outcome("is_went_play_spot_key_15", 14),  // 49
    everySpotWent(),                          // 50
};

// Null for an id outside the table, which both callers turn into false. Id 50 gives kRules[49],
// the last row.
Rule const* ruleFor(int id) {
  if (id < 1 || id > ValueManager::kAchievementCount) return nullptr;
  return &kRules[id - 1];
}

}  // namespace

namespace achievement_rules {

bool isCleared(int id) {
  Rule const* rule = ruleFor(id);
  if (!rule) return false;
  switch (rule->subject) {
    case Subject::TapCount:
      return ValueManager::getValueULongLong("tap_count_key") >= rule->threshold;
    case Subject::HeroLevel:
      return ValueManager::getLevel() >= rule->threshold;
    case Subject::ActionCount:
      return ValueManager::getActionCount(rule->action) >= rule->threshold;
    case Subject::ActionRank:
      // Compared as int: against an unsigned threshold, a negative rank would convert to a huge
      // value and pass.
      return ValueManager::getActionRank(rule->action) >= static_cast<int>(rule->threshold);
    case Subject::Flag:
      return ValueManager::getValueBool(rule->flag);
    case Subject::AllSpotsWent:
      return ValueManager::isWentAllPlaySpot();
  }
  // No row gets here. Without a default case, compilers can warn when a new Subject is not handled
  // above.
  return false;
}

bool isUnlocked(int id) {
  Rule const* rule = ruleFor(id);
  if (!rule) return false;
  switch (rule->unlock) {
    case Unlock::Always:
      return true;
    case Unlock::ActionOwned:
      return ValueManager::isGetAction(rule->unlockAction);
    case Unlock::AllActionsOwned:
      // The percentage is truncated, so 13 of the 14 actions read as 92 and 100 means all of them.
      return ValueManager::getActionGetPer() == 100;
  }
  return false;
}

}  // namespace achievement_rules
