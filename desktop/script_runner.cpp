/*
 * Reads a text script of player actions and plays it against the game without a window.
 * runHeadless loads the file, parseScript turns all of it into a list of commands, and only then
 * are the host, the driver and the game set up for runScript to walk that list. A script that
 * cannot be read or parsed ends with code 2; a save in use, a failed expectation or an unwritten
 * screenshot gives 1. The driver has to be gone before the host shuts down, which the inner block
 * in runHeadless ensures.
 */
#include "desktop/script_runner.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop/host.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/headless.h"
#include "engine/http.h"
#include "engine/renderer.h"
#include "engine/settings.h"

namespace desktop {

namespace {

constexpr double kMaxScriptNumber = 1e9;

// Blanks alone give an empty string; without that early return, substr would throw on npos.
// Stripping '\r' lets a script with CRLF line ends parse like any other.
std::string trim(const std::string& s) {
  const char* ws = " \t\r\n";
  std::size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// One row for each command word. When rest is set, numbers is not looked at; await has rest set
// too, but parseScript handles it in a branch of its own before testing rest.
struct Syntax {
  const char* name;
  ScriptCommand::Op op;
  int numbers;  // count of numeric arguments
  bool rest;    // takes the rest of the line as text
  const char* usage;
};

// A new command needs a row here and a case in runScript.
constexpr Syntax kSyntax[] = {
    {"wait", ScriptCommand::Op::WAIT, 1, false, "wait S"},
    {"tap", ScriptCommand::Op::TAP, 2, false, "tap X Y"},
    {"drag", ScriptCommand::Op::DRAG, 5, false, "drag X1 Y1 X2 Y2 S"},
    {"back", ScriptCommand::Op::BACK, 0, false, "back"},
    {"background", ScriptCommand::Op::BACKGROUND, 0, false, "background"},
    {"foreground", ScriptCommand::Op::FOREGROUND, 0, false, "foreground"},
    {"clock", ScriptCommand::Op::CLOCK, 1, false, "clock +S or clock -S"},
    {"shot", ScriptCommand::Op::SHOT, 0, true, "shot FILE"},
    {"texts", ScriptCommand::Op::TEXTS, 0, false, "texts"},
    {"expect-text", ScriptCommand::Op::EXPECT_TEXT, 0, true, "expect-text TEXT"},
    {"await", ScriptCommand::Op::AWAIT, 0, true, "await KEY VALUE S"},
    {"quit", ScriptCommand::Op::QUIT, 0, false, "quit"},
};

// Labels may hold several lines; `texts` prints one line per label.
std::string escapeNewlines(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// A label of several lines is expected as `texts` prints it, with "\n".
bool showsText(const engine::HeadlessDriver& driver, const std::string& text) {
  // The whole label has to match, not a part of it.
  for (const auto& label : driver.visibleLabels()) {
    if (label.text == text || escapeNewlines(label.text) == text) return true;
  }
  return false;
}

// A key that is not in the store counts as not holding the value, so await can wait for a key that
// does not exist yet. The store is dumped afresh at each call.
bool storeHolds(const std::string& key, const std::string& value) {
  for (const auto& entry : engine::Settings::getInstance().dump()) {
    if (entry.key == key) return entry.value == value;
  }
  return false;
}

// Answers arrive before the next frame, so a script sees the same frames
// whatever the speed of the network.
void settleNetwork() { engine::HttpClient::getInstance()->waitUntilAnswered(); }

}  // namespace

// Appends to commands without clearing it. After a failure it still holds the commands that came
// before the bad line.
bool parseScript(const std::string& source, std::vector<ScriptCommand>& commands,
                 std::string& error) {
  std::istringstream in(source);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines count too, so the number in a message is the one an editor shows.
    ++lineNo;
    std::string line = trim(raw);
    // '#' starts a comment: a whole line, or the tail of a command with
    // numbers. The text of expect-text and shot is taken as it stands.
    std::istringstream words(line);
    std::string name;
    words >> name;
    if (name.empty() || name[0] == '#') continue;
    const Syntax* syntax = nullptr;
    for (const auto& s : kSyntax) {
      if (name == s.name) syntax = &s;
    }
    auto fail = [&](const std::string& reason) {
      error = "line " + std::to_string(lineNo) + ": " + reason;
      return false;
    };
    if (!syntax) return fail("unknown command \"" + name + "\"");
    ScriptCommand cmd{syntax->op, lineNo, {}, "", ""};
    if (cmd.op == ScriptCommand::Op::AWAIT) {
      // Arguments split at blanks, so neither key nor value can hold one, and a trailing '#'
      // comment counts as an extra argument. "await coins 10 5" gives text "coins", value "10" and
      // numbers {5}; the value stays text, to be compared as the store prints it.
      std::istringstream args(line.substr(name.size()));
      std::string seconds, extra;
      double v = 0;
      if (!(args >> cmd.text >> cmd.value >> seconds) || (args >> extra)) {
        return fail(std::string("wrong number of arguments: ") + syntax->usage);
      }
      if (!parseNumber(seconds, v) || v < 0 || v > kMaxScriptNumber) {
        return fail("\"" + seconds + "\" is not a time: " + std::string(syntax->usage));
      }
      cmd.numbers.push_back(v);
    } else if (syntax->rest) {
      cmd.text = trim(line.substr(name.size()));
      if (cmd.text.empty()) return fail(std::string("missing argument: ") + syntax->usage);
    } else {
      // No command name holds a '#', so hash is never less than name.size() and the subtraction
      // cannot wrap. In "tap 10 20 # x" the hash is at 10 and the name takes 3, so the 7
      // characters " 10 20 " are read as arguments.
      std::size_t hash = line.find('#');
      std::istringstream args(trim(line.substr(
          name.size(), hash == std::string::npos ? std::string::npos : hash - name.size())));
      std::string word;
      while (args >> word) {
        double v = 0;
        if (!parseNumber(word, v))
          return fail("\"" + word + "\" is not a number: " + syntax->usage);
        // Coordinates become floats and times frames; past this they overflow.
        if (std::fabs(v) > kMaxScriptNumber) {
          return fail("\"" + word + "\" is out of range (at most 1e9): " + syntax->usage);
        }
        cmd.numbers.push_back(v);
      }
      // runScript indexes the numbers without checking, so it relies on this exact count.
      if (static_cast<int>(cmd.numbers.size()) != syntax->numbers) {
        return fail(std::string("wrong number of arguments: ") + syntax->usage);
      }
      // The seconds come last in both commands. clock is left out because a negative number there
      // moves the clock back.
      if ((cmd.op == ScriptCommand::Op::WAIT || cmd.op == ScriptCommand::Op::DRAG) &&
          cmd.numbers.back() < 0) {
        return fail("time cannot be negative");
      }
    }
    commands.push_back(std::move(cmd));
  }
  return true;
}

// Rounds to the nearest frame, so a quotient just under a whole number loses none. At an interval
// of 1/60, 0.01 s is 0.6 of a frame and runs one; 0.005 s is 0.3 and runs none. The interval must
// be above zero.
std::int64_t framesOfWait(double seconds, double interval) {
  return std::llround(seconds / interval);
}

int runScript(const std::vector<ScriptCommand>& commands, engine::HeadlessDriver& driver) {
  using Op = ScriptCommand::Op;
  auto& director = engine::Director::getInstance();
  for (const auto& c : commands) {
    settleNetwork();
    // A game that ends early is no failure, even if expectations are left unchecked. The line
    // named is that of the first command not run.
    if (director.isEnded()) {
      std::fprintf(stderr, "zarnet: the game quit before line %d\n", c.line);
      return 0;
    }
    const auto& n = c.numbers;
    switch (c.op) {
      case Op::WAIT: {
        const std::int64_t frames = framesOfWait(n[0], director.getAnimationInterval());
        // The end is checked before each frame, so a long wait stops soon after the game quits.
        // The network is settled each time because the frame before may have sent a request.
        for (std::int64_t f = 0; f < frames && !director.isEnded(); ++f) {
          settleNetwork();
          driver.stepFrames(1);
        }
        break;
      }
      case Op::TAP:
        driver.tap(float(n[0]), float(n[1]));
        break;
      case Op::DRAG:
        driver.drag(float(n[0]), float(n[1]), float(n[2]), float(n[3]), n[4]);
        break;
      case Op::BACK:
        driver.pressBack();
        break;
      case Op::BACKGROUND:
        driver.enterBackground();
        break;
      case Op::FOREGROUND:
        driver.enterForeground();
        break;
      case Op::CLOCK:
        driver.moveWallClock(n[0]);
        break;
      case Op::SHOT:
        // Frames render only once a picture is wanted; the renderer then stays,
        // as textures keep per-renderer data.
        if (!director.getRenderer()) {
          director.setRenderer(engine::Renderer::createOffscreen(kFrameWidth, kFrameHeight));
        }
        if (!driver.screenshot(c.text)) {
          std::fprintf(stderr, "zarnet: line %d: cannot write the screenshot %s\n", c.line,
                       c.text.c_str());
          return 1;
        }
        break;
      case Op::TEXTS:
        for (const auto& label : driver.visibleLabels()) {
          // Positions are rounded to a tenth and %g drops trailing zeros: 12.34 prints as 12.3,
          // and 12.0 as 12.
          std::printf("%g %g %s\n", std::round(label.position.x * 10) / 10,
                      std::round(label.position.y * 10) / 10, escapeNewlines(label.text).c_str());
        }
        // Output to a pipe is buffered in blocks; flushing lets a reader see the labels before the
        // next command runs.
        std::fflush(stdout);
        break;
      case Op::EXPECT_TEXT:
        if (!showsText(driver, c.text)) {
          std::fprintf(stderr, "zarnet: line %d: expected text \"%s\" is not on screen\n", c.line,
                       c.text.c_str());
          return 1;
        }
        break;
      case Op::AWAIT: {
        // The platform layer works on real time, so here the virtual clock
        // keeps pace with it until the layer has written its answer.
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const auto frame = std::chrono::duration<double>(director.getAnimationInterval());
        const auto limit = std::chrono::duration<double>(n[0]);
        // The store is checked first, so a value already there costs no frame.
        for (std::int64_t f = 1; !storeHolds(c.text, c.value); ++f) {
          // Leaves only the loop; if commands remain, the check at the top of the next one reports
          // the end and returns 0.
          if (director.isEnded()) break;
          if (Clock::now() - start > limit) {
            std::fprintf(stderr, "zarnet: line %d: %s did not become %s within %g s\n", c.line,
                         c.text.c_str(), c.value.c_str(), n[0]);
            return 1;
          }
          settleNetwork();
          driver.stepFrames(1);
          // Each target is counted from start, so oversleeping does not add up: at 1/60, frame 60
          // sleeps until one second after start. When frames run late this returns at once, and
          // the loop catches up.
          std::this_thread::sleep_until(
              start + std::chrono::duration_cast<Clock::duration>(frame * double(f)));
        }
        break;
      }
      case Op::QUIT:
        // Ends the script, skipping what follows; runHeadless still does the full shut-down.
        return 0;
    }
  }
  return 0;
}

int runHeadless(const Options& options) {
  std::ifstream file(options.script);
  // A folder opens as a stream that reads nothing; it is no script.
  std::error_code ec;
  if (!file || std::filesystem::is_directory(options.script, ec)) {
    std::fprintf(stderr, "zarnet: cannot read the script %s\n", options.script.c_str());
    return 2;
  }
  std::stringstream source;
  source << file.rdbuf();
  std::vector<ScriptCommand> commands;
  std::string error;
  if (!parseScript(source.str(), commands, error)) {
    std::fprintf(stderr, "zarnet: %s: %s\n", options.script.c_str(), error.c_str());
    return 2;
  }

  Host host(options);
  if (!host.configure(false)) {
    std::fprintf(stderr, "zarnet: %s (%s)\n", kSaveInUseMessage, savePathOf(options).c_str());
    return 1;
  }
  // Headless runs make no sound but keep the music state.
  engine::SimpleAudio::getInstance().setDevice(engine::createNullAudioDevice());
  int code = 0;
  {
    engine::HeadlessOptions driverOptions;
    driverOptions.frameWidth = kFrameWidth;
    driverOptions.frameHeight = kFrameHeight;
    driverOptions.render = false;  // screenshots render on demand
    // A given time makes the virtual clock start at the same moment on every run; otherwise it
    // starts at the current second.
    driverOptions.startTime = options.now ? *options.now : double(std::time(nullptr));
    engine::HeadlessDriver driver(driverOptions);
    Host::configureDirector();
    engine::Application* app = host.createApplication();
    driver.launch(*app);
    code = runScript(commands, driver);
    // Completions still owed run now, while the driver's engine state exists.
    engine::HttpClient::destroyInstance();
  }
  host.shutdown();
  return code;
}

}  // namespace desktop
