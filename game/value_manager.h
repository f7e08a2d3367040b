// The game's state and rules: store accessors, the in-memory mirror of action
// counts, ranks and hero level, the constant rule tables, every economy
// formula, the wall-clock rules and the texts of numbers. Only static members.
//
// Ids are one-based (actions 1-14, play spots 1-15, achievements 1-50) and
// are not validated: callers pass valid ids.
#pragma once

#include <cstdint>
#include <string>

#include "engine/types.h"

class ValueManager {
 public:
  static constexpr int kActionCount = 14;
  static constexpr int kPlaySpotCount = 15;
  static constexpr int kAchievementCount = 50;
  static constexpr unsigned long long kMaxLevel = 999999ULL;
  // The most time away (or covered by another screen) that earns income.
  static constexpr std::int64_t kMaxOfflineSeconds = 3600;
  // What any save may hold, whoever wrote it: values outside these read as
  // the nearer bound where the game loads them.
  static constexpr unsigned long long kMaxItemCount = 2147483647ULL;  // copies, Tg, Of
  static constexpr int kMaxRank = 4;
  static constexpr unsigned long long kMaxStamina = 3;
  static constexpr unsigned long long kMaxOfUsed = 50;
  static constexpr int kTgBoostSeconds = 20;

  // ---- Rule tables and mirror (index = id - 1) ----
  struct ActionStatus {
    static unsigned long long COUNT[kActionCount];                // mirror: copies owned
    static int RANK[kActionCount];                                // mirror: rank 1-4
    static const unsigned long long COST[kActionCount];           // first copy
    static const unsigned long long DEFAULT_MONEY[kActionCount];  // per copy per s at rank 1
  };
  struct ActionPowerupItem {
    // Index (id - 1) * 3 + (rank - 1): requirement of the rank-up leaving rank.
    static const int UNLOKED_LEVEL[kActionCount * 3];
    static const unsigned long long COST[kActionCount * 3];
  };
  struct HeroStatus {
    static unsigned long long LEVEL[1];  // mirror: hero level
  };
  struct PlaySpot {
    static const int ENGAGED_PER[kPlaySpotCount];   // % chance a date fails
    static const int UPDATE_LEVEL[kPlaySpotCount];  // levels gained on success
    static const bool ISUNLOCKED[kPlaySpotCount];   // unused by the rules
  };
  struct Achievement {
    static const int UPDATE_LEVEL[kAchievementCount];  // levels gained on claim
  };

  // ---- Store accessors ----
  static bool getValueBool(char const* key);
  static void setValueBool(char const* key, bool value);
  // strtoull base 0 of the stored string; "", absent and negative give 0.
  static unsigned long long getValueULongLong(char const* key);
  static void setValueULongLong(char const* key, unsigned long long value);
  // Adds to a u64 key, stopping at 2^64 - 1; returns the stored value.
  static unsigned long long addValueULongLongSaturated(char const* key, unsigned long long add);
  // A u64 key read as the number its text says (a negative text is 0, one past
  // 2^64 - 1 is 2^64 - 1), brought into low..high.
  static unsigned long long getValueInRange(char const* key, unsigned long long low,
                                            unsigned long long high);

  // ---- Mirror ----
  static unsigned long long getActionCount(int id);
  static void setActionCount(int id, unsigned long long count);
  static bool isGetAction(int id);
  static int getActionRank(int id);
  static void setActionRank(int id, int rank);
  static unsigned long long getLevel();
  static void setLevel(unsigned long long level);
  // Loads counts (0 to kMaxItemCount), ranks (1 to 4) and level (1 to kMaxLevel)
  // from the store; a rank or level outside its range is repaired in the store too.
  static void loadStatus();

  // Tg and Of held, 0 to kMaxItemCount; Of used, 0 to kMaxOfUsed.
  static unsigned long long getTgCount();
  static unsigned long long getOfCount();
  static unsigned long long getOfUsedCount();
  // "play_spot_stamina_key", 0 to kMaxStamina.
  static unsigned long long getStamina();

  // ---- Economy ----
  static unsigned long long getActionCost(int id);
  static unsigned long long getActionDefaultMoney(int id);
  static unsigned long long getActionGetMoney(int id);
  static int getActionPowerRate(int id, int next);
  static int getActionRnakupUnlockedLevel(int id);
  static unsigned long long getActionRnakupCost(int id);
  static unsigned long long getMoneyRate();
  static double getOfRate();
  static unsigned long long getOneTapMoney();
  static int getActionGetPer();
  static int getMaximumActionID();
  static int getUpdateLevelPlaySpot(int id);
  static int getEngagedPerPlaySpot(int id);
  // The date's roll, 0-99, drawn from a generator seeded with now: two dates
  // started in one second draw the same. Engaged when below the spot's percent.
  static int rollPlaySpot(std::int64_t now);
  // Starts a date at spot id with stamina above 0: spends a point, records the
  // visit, rolls and stores the whole outcome (the money lost is counted in
  // "lost_money_key"; the caller takes it from what it holds). True when engaged.
  static bool startPlaySpotDate(int id, unsigned long long stamina, unsigned long long heldMoney);
  static int getAchievementUpdateLevel(int id);
  static int getClearedAchievementCount();
  static bool isWentAllPlaySpot();

  // Truncation toward zero; 2^64 and above (and +inf) give 2^64 - 1; NaN and
  // negatives give 0.
  static unsigned long long doubleToULongLong(double value);
  // a + b, stopping at 2^64 - 1.
  static unsigned long long plusSaturated(unsigned long long a, unsigned long long b);
  // a × b, stopping at 2^64 - 1.
  static unsigned long long timesSaturated(unsigned long long a, unsigned long long b);

  // ---- Clocks ----
  // Every stored moment goes through these, so all clock rules share one
  // reading of the 32-bit keys: a key holds the moment's low 32 bits and
  // differences are signed 32-bit, right on both sides of 2038.
  static void saveNowMoment(char const* key);
  static void saveMoment(char const* key, std::int64_t moment);
  // Seconds from the moment stored under key to now, never negative: a stored
  // moment later than now is rewritten as now and gives 0. A key that holds 0
  // (never stored) gives 2^31 - 1, older than any period.
  static std::int64_t secondsSinceMoment(char const* key);
  // The full moment stored under key, read as secondsSinceMoment does.
  static std::int64_t momentOf(char const* key);
  static void saveBackgroundTime();
  static void plusBackgroundTimeMoney();
  // What the latest time-away credit added to the current money; taking it
  // clears it, so the home screen tells each credit once.
  static unsigned long long takeBackgroundTimeMoneyPaid();
  static void recoveryStamina();
  static void recoveryStaminaFromBackground();
  static void setNotification(int kind);
  // A boost runs within one run of the game; a saved use later than the clock
  // at launch (an edited or damaged save, a clock set back since) would be a
  // free boost, so the launch clears it. Later than now while running, a use
  // still counts as now.
  static void endTgUseAheadOfNow();
  // Delay in seconds setNotification(kind) schedules with, or -1 for none.
  static int getNotificationDelay(int kind);
  static bool isTgTime();
  static void setPlusTgCount(int n);
  static void saveGetTgTime();
  static bool isLimitSharePowerupTime();
  static bool isLockedMovieAd();
  static bool isVisibleAd();
  static bool isVisibleMovieAd();
  static std::string getNextGetTgTime();
  static std::string getStrRecoveryAllTime();

  // ---- Conversions and string utilities ----
  static std::string formatNumber(unsigned long long value);
  // The same grouped digits appended to out (no allocation once out has room).
  static void appendFormattedNumber(std::string& out, unsigned long long value);
  static std::string formatNumberShareText(unsigned long long value);
  static std::string intToString(int value);
  static std::string uLongLongToString(unsigned long long value);
  static unsigned long long stringToULongLong(std::string text);
  // Caller owns the result (delete[]).
  static char* stringToChar(std::string text);
  // A 256-byte buffer holding a then b; the caller owns it (delete[]). A longer
  // join is cut at the last whole UTF-8 character that fits in 255 bytes.
  static char* charJoin(char const* a, char const* b);
  // prefix followed by the id in decimal ("action_count_key_" + 14).
  static std::string keyWithId(char const* prefix, int id);
  static std::string replace(std::string text, std::string from, std::string to);
  static std::string getSystemFont();
  static engine::Color4B getOutlineColor(int kind);

  // ---- Label texts ----
  static std::string getStrActionCost(int id);
  static std::string getStrActionCount(int id);
  static std::string getStrActionGetMoney(int id);
  static std::string getStrMoneyRate();
  static std::string getStrActionRank(int id);
  static std::string getStrActionPowerRate(int id, int next);
  static std::string getStrActionRnakupUnlockedLevel(int id);
  static std::string getStrActionRnakupCost(int id);
  static std::string getStrLevel();
  static std::string getStrOneTapMoney();
  static std::string getStrUpdateLevelPlaySpot(int id);
  static std::string getStrEngagedPerPlaySpot(int id);
  static std::string getStrTgCount();
  static std::string getStrOfCount();
  static std::string getStrOfPlusPer();
  static std::string getStrActionGetPer();
  static std::string getStrRankupCompletedPer();
  static std::string getStrClearedAchievementCount();
  static std::string getStrClearedAchievementPer();
};
