/*
 * Turns the words after the program name into an Options record, or into a reason why they can't
 * be used. parseOptions walks the words once, left to right, filling the record as it goes, and
 * hands numeric values to the two strict parsers. Rules that involve several options wait until
 * the walk is over, so options may come in any order. On failure the record may be partly filled,
 * so callers should use it only after a true result.
 */
#include "desktop/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/headless.h"

namespace desktop {

// strtod reports where it stopped, and that must be the end of the text, so "12x" fails. The empty
// check is needed because strtod stops at the start of "", which is also its end. Overflow such as
// "1e999" gives infinity and fails isfinite. value may be overwritten even when the result is
// false.
bool parseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

namespace {

// Digits only: strtoull alone would take signs, spaces and wrap "-1".
bool parseSeed(const std::string& text, std::optional<std::uint64_t>& seed) {
  // 2^64-1 has 20 digits, so anything longer is refused, leading zeros included.
  if (text.empty() || text.size() > 20) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // strtoull sets errno on overflow but never clears it, so a stale ERANGE would reject a good
  // seed. Twenty nines pass the length check and are caught here.
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return false;
  seed = static_cast<std::uint64_t>(value);
  return true;
}

}  // namespace

const char* usageText() {
  return "usage: zarnet [options]                 play in a window\n"
         "       zarnet --headless --script FILE [options]\n"
         "       zarnet save-dump [--save PATH]\n"
         "       zarnet save-set [--save PATH] KEY bool|int|string VALUE\n"
         "       zarnet pacing [--profile optimal|session] [--sessions NxMIN] ... (zarnet pacing "
         "--help)\n"
         "options:\n"
         "  --save PATH        settings store (default: $XDG_DATA_HOME/zarnet/save.db)\n"
         "  --assets DIR       asset pack folder\n"
         "  --lang CODE        language (en, es, ko, zh, zh-Hant, zh-Hans, ja, fr, ...)\n"
         "  --platform NAME    android, iphone, ipad or desktop\n"
         "  --flag-url URL     remote flag endpoint\n"
         "  --review-url URL   store page the review prompt opens\n"
         "  --now UNIX         headless only: start time of the wall clock (at most 4e9)\n"
         "  --seed N           seed of the game's random draws (0 to 2^64-1), for repeatable runs\n"
         "  --no-jvm           do not start the Java platform layer\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  o.assetDir = ZARNET_ASSET_DIR;
  std::size_t i = 0;
  auto value = [&](const std::string& name, std::string& out) {
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return false;
    }
    // Moves i onto the value, so the loop's own ++i then steps past it. The word is taken as it
    // stands, even if it starts with '-'.
    out = args[++i];
    return true;
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    if (a == "--help" || a == "-h") {
      o.command = Command::HELP;
      // Returns at once, so later words and the closing checks can't turn a help request into an
      // error.
      return true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--no-jvm") {
      o.noJvm = true;
    } else if (a == "--script") {
      if (!value(a, o.script)) return false;
    } else if (a == "--save") {
      if (!value(a, o.savePath)) return false;
      if (o.savePath.empty()) {
        // An empty savePath means the default save, so an explicit empty one is refused rather
        // than silently opening that.
        error = "--save needs a path";
        return false;
      }
    } else if (a == "--assets") {
      if (!value(a, o.assetDir)) return false;
    } else if (a == "--lang") {
      if (!value(a, o.language)) return false;
    } else if (a == "--platform") {
      if (!value(a, v)) return false;
      if (v == "android") {
        o.platform = engine::Platform::ANDROID;
      } else if (v == "iphone") {
        o.platform = engine::Platform::IPHONE;
      } else if (v == "ipad") {
        o.platform = engine::Platform::IPAD;
      } else if (v == "desktop") {
        o.platform = engine::Platform::DESKTOP;
      } else {
        error = "unknown platform \"" + v + "\" (android, iphone, ipad or desktop)";
        return false;
      }
    } else if (a == "--flag-url") {
      if (!value(a, v)) return false;
      o.flagUrl = v;
    } else if (a == "--review-url") {
      if (!value(a, v)) return false;
      o.reviewUrl = v;
    } else if (a == "--now") {
      if (!value(a, v)) return false;
      double t = 0;
      if (!parseNumber(v, t) || t < 0 || t > engine::HeadlessDriver::kLatestTime) {
        error = "--now needs Unix seconds up to 4e9, not \"" + v + "\"";
        return false;
      }
      o.now = t;
    } else if (a == "--seed") {
      if (!value(a, v)) return false;
      if (!parseSeed(v, o.seed)) {
        error = "--seed needs a whole number from 0 to 2^64-1, not \"" + v + "\"";
        return false;
      }
    } else if (a.size() > 1 && a[0] == '-' && o.positional.empty()) {
      // Applies only before the first positional: in "save-set coins int -5" the -5 gets past this
      // test and is stored as VALUE.
      error = "unknown option " + a;
      return false;
    } else if (o.command == Command::RUN && o.positional.empty() && a == "save-dump") {
      o.command = Command::SAVE_DUMP;
    } else if (o.command == Command::RUN && o.positional.empty() && a == "save-set") {
      o.command = Command::SAVE_SET;
    } else if (o.command == Command::SAVE_SET) {
      o.positional.push_back(a);  // values may start with '-'
    } else {
      error = "unexpected argument \"" + a + "\"";
      return false;
    }
  }
  switch (o.command) {
    case Command::RUN:
      if (o.headless && o.script.empty()) {
        error = "--headless needs --script FILE";
        return false;
      }
      if (!o.headless && !o.script.empty()) {
        error = "--script runs only with --headless";
        return false;
      }
      // A window runs on the real clock.
      if (!o.headless && o.now) {
        // Tests whether a time was given, not its value, so "--now 0" is refused too.
        error = "--now runs only with --headless";
        return false;
      }
      break;
    case Command::SAVE_SET:
      if (o.positional.size() != 3) {
        error = "save-set needs KEY KIND VALUE";
        return false;
      }
      break;
    case Command::SAVE_DUMP:
    case Command::HELP:
      break;
  }
  return true;
}

}  // namespace desktop
