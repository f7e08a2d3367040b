// What a pacing run shows: the milestone table, its CSV files, the SVG plot
// (written here as text, so the tool needs no plotting library) and the
// subcommand's command line.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/options.h"
#include "desktop/pacing.h"

namespace desktop::pacing {

namespace {

// Whole days are split off first and the hours are taken modulo 24, so 93784 seconds prints as "1d
// 02:03:04". Under a day the day part is left out: 3600 prints as "01:00:00".
std::string duration(std::int64_t seconds) {
  char text[48];
  const std::int64_t days = seconds / 86400;
  const int h = static_cast<int>(seconds / 3600 % 24);
  const int m = static_cast<int>(seconds / 60 % 60);
  const int s = static_cast<int>(seconds % 60);
  if (days > 0) {
    std::snprintf(text, sizeof text, "%" PRId64 "d %02d:%02d:%02d", days, h, m, s);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
  }
  return text;
}

// A rank-up id packs the action and the new rank as action * 10 + rank, so 73 reads "action 7 to
// rank 3". This holds only for one-digit ranks: rank 10 of action 7 would pack to 80 and read as
// action 8, rank 0.
std::string milestoneName(const Milestone& m) {
  switch (m.kind) {
    case MilestoneKind::CHAPTER:
      return "chapter " + std::to_string(m.id);
    case MilestoneKind::RANKUP:
      return "action " + std::to_string(m.id / 10) + " to rank " + std::to_string(m.id % 10);
    case MilestoneKind::ACHIEVEMENT:
      return "achievement " + std::to_string(m.id);
  }
  return "";
}

// Failures to open, write or flush all stay in the stream's state, so the single test after
// closing covers them. Binary mode keeps the line ends exactly as the report built them.
bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a disk that fills up at the last moment is seen by the test
  // below. Left to the destructor, that error would be lost.
  out.close();
  if (!out) {
    std::fprintf(stderr, "zarnet pacing: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Plot geometry: log10 of time across, log10 of yen up.
struct Axes {
  // SVG's y grows downwards, so bottom is the larger number.
  double left = 70, right = 880, top = 40, bottom = 440;
  // These are powers of ten: the left edge stands for 10 seconds and the bottom edge for 1 yen.
  // plotSvg replaces both maxima from the samples, and each must stay above its minimum or the
  // divisions below break.
  double xMin = 1, xMax = 6, yMin = 0, yMax = 6;
  // With xMax at 5, 1000 seconds lands at 70 + (3 - 1) / 4 * 810 = 475. The clamp to 1 keeps log10
  // finite at zero; times under 10 seconds come out left of the frame.
  double x(double seconds) const {
    const double v = std::log10(std::max(seconds, 1.0));
    return left + (v - xMin) / (xMax - xMin) * (right - left);
  }
  // Subtracts from the bottom because larger values must sit higher. With yMax at 6, a value of
  // 1000 lands at 440 - 3 / 6 * 400 = 240, and a value of 0 is drawn on the bottom edge as if it
  // were 1.
  double y(double value) const {
    const double v = std::log10(std::max(value, 1.0));
    return bottom - (v - yMin) / (yMax - yMin) * (bottom - top);
  }
};

// One curve over all samples; value picks the figure to plot, so money, income and tap income
// share this code. The axes must already be scaled to the run.
std::string polyline(const Result& result, const Axes& axes,
                     unsigned long long (*value)(const Sample&), const char* colour,
                     const char* dash) {
  std::ostringstream out;
  out << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\"";
  // An empty string means a solid line, so dash may be empty but not null.
  if (*dash) out << " stroke-dasharray=\"" << dash << "\"";
  out << " points=\"";
  char point[64];
  for (const Sample& s : result.samples) {
    // Time zero has no place on a logarithmic axis; clamped to 1 second it would start the curve
    // outside the frame.
    if (s.calendarSeconds < 1) continue;
    std::snprintf(point, sizeof point, "%.1f,%.1f ", axes.x(static_cast<double>(s.calendarSeconds)),
                  axes.y(static_cast<double>(value(s))));
    out << point;
  }
  out << "\"/>\n";
  return out.str();
}

// The profile is written only after both numbers have passed, so a refused text leaves it as it
// was. "8x10" becomes 8 sessions of 10 minutes.
bool parseSessions(const std::string& text, Profile& profile) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  double perDay = 0;
  double minutes = 0;
  if (!parseNumber(text.substr(0, x), perDay) || !parseNumber(text.substr(x + 1), minutes))
    return false;
  // A day has 1440 minutes and a session lasts at least one, hence the upper limit. Checking the
  // range here also keeps the later cast to int defined.
  if (perDay < 1 || perDay > 1440 || perDay != std::floor(perDay)) return false;
  // The sessions of a day must fit into it: 24x60 makes exactly 1440 minutes and passes, 24x61
  // makes 1464 and is refused.
  if (minutes < 1 || minutes * perDay > 1440 || minutes != std::floor(minutes)) return false;
  profile.sessionsPerDay = static_cast<int>(perDay);
  profile.minutesPerSession = static_cast<int>(minutes);
  return true;
}

}  // namespace

std::string milestoneTable(const Result& result) {
  std::ostringstream out;
  char line[160];
  // The header uses the same column widths as the rows below; change them together.
  std::snprintf(line, sizeof line, "%-28s %16s %14s\n", "milestone", "calendar", "active");
  out << line;
  for (const Milestone& m : result.milestones) {
    // The temporary strings live until the end of this statement, so their c_str() pointers hold
    // while snprintf reads them.
    std::snprintf(line, sizeof line, "%-28s %16s %14s\n", milestoneName(m).c_str(),
                  duration(m.calendarSeconds).c_str(), duration(m.activeSeconds).c_str());
    out << line;
  }
  std::snprintf(line, sizeof line, "%s after %s (%s active): %d purchases, %d dates (%d engaged)\n",
                result.finished ? "finished" : "NOT finished",
                duration(result.calendarSeconds).c_str(), duration(result.activeSeconds).c_str(),
                result.purchases, result.dates, result.engagedDates);
  out << line;
  std::snprintf(line, sizeof line, "longest wait between purchases: %s, ending at %s\n",
                duration(result.longestWaitSeconds).c_str(),
                duration(result.longestWaitEnd).c_str());
  out << line;
  // The same faults make runPacing return 1, so this is where the reason for that status can be
  // read.
  for (const std::string& fault : result.faults) out << "fault: " << fault << "\n";
  return out.str();
}

// Times stay plain seconds and rank-ups keep their packed id (73, not "action 7 to rank 3"), for
// programs rather than readers.
std::string milestonesCsv(const Result& result) {
  std::ostringstream out;
  out << "kind,id,calendar_s,active_s\n";
  for (const Milestone& m : result.milestones) {
    out << milestoneKindName(m.kind) << ',' << m.id << ',' << m.calendarSeconds << ','
        << m.activeSeconds << '\n';
  }
  return out.str();
}

// Amounts are written as whole integers, without the rounding to double that the plot makes.
std::string seriesCsv(const Result& result) {
  std::ostringstream out;
  out << "calendar_s,active_s,money,income,tap_income,level\n";
  for (const Sample& s : result.samples) {
    out << s.calendarSeconds << ',' << s.activeSeconds << ',' << s.money << ',' << s.income << ','
        << s.tapIncome << ',' << s.level << '\n';
  }
  return out.str();
}

// Scans the samples once to size the axes, then draws from back to front, since later SVG elements
// cover earlier ones: grid, frame, chapter lines, curves, legend.
std::string plotSvg(const Result& result, const std::string& title) {
  Axes axes;
  // These floors keep both axis ranges above zero even without samples: 60 seconds gives an xMax
  // of 2 against an xMin of 1, and a value of 10 gives a yMax of 1 against 0.
  double maxTime = 60;
  double maxValue = 10;
  for (const Sample& s : result.samples) {
    maxTime = std::max(maxTime, static_cast<double>(s.calendarSeconds));
    maxValue = std::max({maxValue, static_cast<double>(s.money), static_cast<double>(s.income),
                         static_cast<double>(s.tapIncome)});
  }
  // Time rounds up to the next quarter of a power of ten, so little width is wasted: 30 days is
  // 2592000 seconds, log10 about 6.41, and the axis ends at 6.5.
  axes.xMax = std::ceil(std::log10(maxTime) * 4) / 4;
  // Values round up to a whole power, so the top gridline falls on the frame: a maximum of 2500
  // ends the axis at 1e4.
  axes.yMax = std::ceil(std::log10(maxValue));

  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"960\" height=\"500\" "
         "viewBox=\"0 0 960 500\" font-family=\"sans-serif\" font-size=\"12\">\n"
         "<rect width=\"960\" height=\"500\" fill=\"white\"/>\n";
  out << "<text x=\"480\" y=\"22\" text-anchor=\"middle\" font-size=\"15\">" << title
      << "</text>\n";
  char text[256];

  // Yen gridlines at powers of ten (labelled every third).
  for (int p = 0; p <= static_cast<int>(axes.yMax); ++p) {
    const double y = axes.y(std::pow(10.0, p));
    std::snprintf(text, sizeof text,
                  "<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#eee\"/>\n",
                  axes.left, y, axes.right, y);
    out << text;
    if (p % 3 == 0) {
      std::snprintf(text, sizeof text,
                    "<text x=\"%.0f\" y=\"%.1f\" text-anchor=\"end\">1e%d</text>\n", axes.left - 6,
                    y + 4, p);
      out << text;
    }
  }
  // Time gridlines at familiar lengths.
  struct Tick {
    double seconds;
    const char* label;
  };
  // Must stay in ascending order, because the loop below stops at the first tick that is too far
  // out.
  constexpr Tick kTicks[] = {{60, "1 min"},         {600, "10 min"},        {3600, "1 h"},
                             {6 * 3600, "6 h"},     {86400, "1 day"},       {2 * 86400, "2 days"},
                             {7 * 86400, "1 week"}, {30 * 86400, "30 days"}};
  for (const Tick& tick : kTicks) {
    // Allows a tick slightly past the last sample: a run of 80000 seconds reaches 96000 with the
    // margin, so "1 day" is drawn and "2 days" ends the loop.
    if (tick.seconds > maxTime * 1.2) break;
    const double x = axes.x(tick.seconds);
    std::snprintf(text, sizeof text,
                  "<line x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\" stroke=\"#ddd\"/>\n"
                  "<text x=\"%.1f\" y=\"%.0f\" text-anchor=\"middle\">%s</text>\n",
                  x, axes.top, x, axes.bottom, x, axes.bottom + 16, tick.label);
    out << text;
  }
  std::snprintf(text, sizeof text,
                "<rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"none\" "
                "stroke=\"#444\"/>\n",
                axes.left, axes.top, axes.right - axes.left, axes.bottom - axes.top);
  out << text;
  out << "<text x=\"475\" y=\"478\" text-anchor=\"middle\">calendar time (log)</text>\n"
         "<text x=\"18\" y=\"240\" text-anchor=\"middle\" transform=\"rotate(-90 18 240)\">"
         "yen, yen per second (log)</text>\n";

  // Chapters as marked lines.
  for (const Milestone& m : result.milestones) {
    // A chapter open at time zero gets no line, for the same reason that polyline skips such
    // samples.
    if (m.kind != MilestoneKind::CHAPTER || m.calendarSeconds < 1) continue;
    const double x = axes.x(static_cast<double>(m.calendarSeconds));
    std::snprintf(text, sizeof text,
                  "<line x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\" stroke=\"#c9a\" "
                  "stroke-dasharray=\"3 3\"/>\n<text x=\"%.1f\" y=\"%.0f\" text-anchor=\"middle\" "
                  "fill=\"#a36\" font-size=\"10\">%d</text>\n",
                  x, axes.top, x, axes.bottom, x, axes.top - 4, m.id);
    out << text;
  }

  // These lambdas capture nothing, which lets them convert to the plain function pointer polyline
  // takes. Their colours and dashes are repeated in kKeys and must match it.
  out << polyline(
      result, axes, [](const Sample& s) { return s.money; }, "#1f6fb4", "");
  out << polyline(
      result, axes, [](const Sample& s) { return s.income; }, "#e07b00", "");
  out << polyline(
      result, axes, [](const Sample& s) { return s.tapIncome; }, "#2a9d3a", "6 4");

  // Legend.
  struct Key {
    const char* colour;
    const char* dash;
    const char* label;
  };
  constexpr Key kKeys[] = {{"#1f6fb4", "", "money held"},
                           {"#e07b00", "", "income per second"},
                           {"#2a9d3a", "6 4", "tap income per active second"},
                           {"#c9a", "3 3", "chapter opened"}};
  // The rows sit 16 apart inside the top left corner of the frame, at y 56, 72, 88 and 104.
  double y = axes.top + 16;
  for (const Key& key : kKeys) {
    std::snprintf(text, sizeof text,
                  "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"%s\" "
                  "stroke-width=\"2\" stroke-dasharray=\"%s\"/>\n<text x=\"%.0f\" y=\"%.0f\">%s"
                  "</text>\n",
                  axes.left + 12, y, axes.left + 40, y, key.colour, key.dash, axes.left + 46, y + 4,
                  key.label);
    out << text;
    y += 16;
  }
  out << "</svg>\n";
  return out.str();
}

const char* pacingUsage() {
  return "usage: zarnet pacing [--profile optimal|session] [--sessions NxMIN]\n"
         "                     [--taps-per-second R] [--seed N] [--days D]\n"
         "                     [--milestones FILE] [--csv FILE] [--svg FILE]\n"
         "Simulates a player from a fresh game with the game's own rules and prints\n"
         "when each chapter, rank-up and achievement is reached. optimal plays\n"
         "without a break; session plays N sessions a day of MIN minutes (default 8x10).\n";
}

// Reads and checks every argument before simulating, so a typing error costs no run. A repeated
// option keeps its last value. The status is 2 for bad usage, and 1 for a file that cannot be
// written or a run with faults.
int runPacing(const std::vector<std::string>& args) {
  Profile profile;
  std::string profileName = "optimal";
  bool sessionsGiven = false;
  std::string milestonesPath;
  std::string csvPath;
  std::string svgPath;
  // Returns the status as well, so each check can report and leave in one statement.
  auto bad = [](const std::string& why) {
    std::fprintf(stderr, "zarnet pacing: %s\n%s", why.c_str(), pacingUsage());
    return 2;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(pacingUsage(), stdout);
      return 0;
    }
    // Each name listed here needs its own branch below; without one, its value would be consumed
    // and ignored.
    static const char* const kOptions[] = {"--profile", "--sessions", "--taps-per-second",
                                           "--seed",    "--days",     "--milestones",
                                           "--csv",     "--svg"};
    // Tested before the value is looked for, so an unknown option at the end is called unknown and
    // not short of a value.
    if (std::find(std::begin(kOptions), std::end(kOptions), arg) == std::end(kOptions)) {
      return bad("unknown option " + arg);
    }
    if (i + 1 >= args.size()) return bad("missing value after " + arg);
    // Steps past the value, so it is never read as an option itself: "--csv --svg" names a file
    // "--svg".
    const std::string& value = args[++i];
    double number = 0;
    if (arg == "--profile") {
      if (value != "optimal" && value != "session") return bad("unknown profile " + value);
      profileName = value;
    } else if (arg == "--sessions") {
      if (!parseSessions(value, profile)) return bad("--sessions takes N x MIN, like 8x10");
      sessionsGiven = true;
    } else if (arg == "--taps-per-second") {
      if (!parseNumber(value, number) || number < 0 || number > 20)
        return bad("--taps-per-second takes 0 to 20");
      profile.tapsPerSecond = number;
    } else if (arg == "--seed") {
      // Whole numbers up to 1e9 are exact in a double, so the cast below changes nothing.
      if (!parseNumber(value, number) || number < 0 || number > 1e9 || number != std::floor(number))
        return bad("--seed takes a whole number from 0 to 1e9");
      profile.seed = static_cast<std::uint64_t>(number);
    } else if (arg == "--days") {
      // Fractions are allowed here: 0.5 stops the run after twelve hours.
      if (!parseNumber(value, number) || number <= 0 || number > 365)
        return bad("--days takes more than 0 and at most 365");
      profile.maxDays = number;
    } else if (arg == "--milestones") {
      milestonesPath = value;
    } else if (arg == "--csv") {
      csvPath = value;
    } else if (arg == "--svg") {
      svgPath = value;
    }
  }
  // One file named twice would keep only the last report written into it.
  const std::string* outputs[] = {&milestonesPath, &csvPath, &svgPath};
  // Compares each pair once and skips reports that were not asked for.
  for (std::size_t a = 0; a < 3; ++a) {
    for (std::size_t b = a + 1; b < 3; ++b) {
      if (outputs[a]->empty() || outputs[b]->empty()) continue;
      std::error_code ea, eb;
      // Works for a file that does not exist yet: links are followed in the part of the path that
      // exists and the rest is normalised. The error_code form reports failure without throwing.
      const auto pa = std::filesystem::weakly_canonical(*outputs[a], ea);
      const auto pb = std::filesystem::weakly_canonical(*outputs[b], eb);
      // A path that cannot be resolved is compared as written.
      if (ea || eb ? *outputs[a] == *outputs[b] : pa == pb) {
        return bad("--milestones, --csv and --svg each need a file of their own");
      }
    }
  }
  // Settled after the loop so that the order of the options does not matter. Giving --sessions
  // wins even over an explicit "--profile optimal"; a session profile without it gets 8x10.
  // Afterwards sessionsPerDay is above 0 exactly for the session profile, which the title below
  // relies on.
  if (profileName == "optimal" && sessionsGiven) profileName = "session";
  if (profileName == "session" && !sessionsGiven) parseSessions("8x10", profile);
  if (profileName == "optimal") profile.sessionsPerDay = 0;

  const Result result = simulate(profile);
  std::fputs(milestoneTable(result).c_str(), stdout);
  bool written = true;
  // The &= still evaluates its right side after a failure, so one unwritable file does not stop
  // the others from being written.
  if (!milestonesPath.empty()) written &= writeFile(milestonesPath, milestonesCsv(result));
  if (!csvPath.empty()) written &= writeFile(csvPath, seriesCsv(result));
  if (!svgPath.empty()) {
    char title[160];
    if (profile.sessionsPerDay > 0) {
      std::snprintf(title, sizeof title, "Zarnet pacing: %d sessions a day of %d min, %g taps/s",
                    profile.sessionsPerDay, profile.minutesPerSession, profile.tapsPerSecond);
    } else {
      std::snprintf(title, sizeof title, "Zarnet pacing: always active, %g taps/s",
                    profile.tapsPerSecond);
    }
    written &= writeFile(svgPath, plotSvg(result, title));
  }
  if (!written) return 1;
  // A run that gave up before finishing still returns 0; only the table says so.
  return result.faults.empty() ? 0 : 1;
}

}  // namespace desktop::pacing
