// A pacing simulator for the game's designers: a model player plays the
// game's own economy, achievement, clock and date rules on a virtual clock,
// and the run reports when each chapter, rank-up and achievement is reached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop::pacing {

struct Profile {
  // Always active when sessionsPerDay is 0; else that many sessions a day,
  // evenly spaced, of minutesPerSession each.
  int sessionsPerDay = 0;
  int minutesPerSession = 0;
  double tapsPerSecond = 4.0;
  std::uint64_t seed = 0;
  double maxDays = 60.0;  // calendar days before the run gives up
};

enum class MilestoneKind { CHAPTER, RANKUP, ACHIEVEMENT };

struct Milestone {
  MilestoneKind kind;
  int id;  // chapter 0-15; action * 10 + new rank; achievement 1-50
  std::int64_t calendarSeconds;
  std::int64_t activeSeconds;
};

struct Sample {
  std::int64_t calendarSeconds;
  std::int64_t activeSeconds;
  unsigned long long money;
  unsigned long long income;     // per second, from the actions
  unsigned long long tapIncome;  // per active second, from taps
  unsigned long long level;
};

struct Result {
  std::vector<Milestone> milestones;
  std::vector<Sample> samples;
  bool finished = false;  // chapter 15 open and every achievement claimed
  std::int64_t calendarSeconds = 0;
  std::int64_t activeSeconds = 0;
  int dates = 0;
  int engagedDates = 0;
  int purchases = 0;
  unsigned long long lostMoney = 0;
  // Longest stretch of calendar time without a purchase, and when it ended.
  std::int64_t longestWaitSeconds = 0;
  std::int64_t longestWaitEnd = 0;
  // Rules that broke during the run (a price or an income that went down, a
  // sum that wrapped); empty for a sound economy.
  std::vector<std::string> faults;
};

// Plays the profile from a fresh game. The settings store must not be open
// on a file: the run uses (and clears) the in-memory store and the wall clock.
Result simulate(const Profile& profile);

const char* milestoneKindName(MilestoneKind kind);
std::string milestoneTable(const Result& result);
std::string milestonesCsv(const Result& result);
std::string seriesCsv(const Result& result);
std::string plotSvg(const Result& result, const std::string& title);

// `zarnet pacing ...`: args after the subcommand's name. Returns the exit
// status (2 for bad usage).
int runPacing(const std::vector<std::string>& args);
const char* pacingUsage();

}  // namespace desktop::pacing
