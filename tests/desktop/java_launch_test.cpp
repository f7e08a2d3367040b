// zarnet.jar: Java starts, loads libzarnet.so and hands it an activity; the
// engine plays on its own thread, as on a phone.
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using testing_support::Outcome;
using testing_support::slurp;

const std::string kBuild = ZARNET_BINARY_DIR;

class JavaLaunchTest : public ::testing::Test {
 protected:
  // Runs a program (under the build's emulator, if any); output through files.
  Outcome run(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    const std::string out = dir_.file("out.txt"), err = dir_.file("err.txt");
    return testing_support::finishProgram(
        testing_support::startProgram(std::move(args), out, err, ZARNET_TEST_EMULATOR, env), out,
        err);
  }

  Outcome zarnet(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), kBuild + "/zarnet");
    return run(args, env);
  }

  // java -Djava.library.path=BUILD -jar BUILD/zarnet.jar ARGS. A sanitized
  // library needs its runtime loaded first; the JVM's own memory is not ours
  // to leak-check, and its signals are its own.
  Outcome jar(std::vector<std::string> args, std::vector<std::string> javaOptions = {},
              std::vector<std::string> env = {}) {
    std::vector<std::string> command{ZARNET_JAVA_RUNTIME, "-Xcheck:jni",
                                     "-Djava.library.path=" + kBuild};
    command.insert(command.end(), javaOptions.begin(), javaOptions.end());
    command.insert(command.end(), {"-jar", kBuild + "/zarnet.jar"});
    command.insert(command.end(), args.begin(), args.end());
    if (std::string preload = ZARNET_JAVA_PRELOAD; !preload.empty()) {
      env.insert(env.end(), {"LD_PRELOAD=" + preload, "ASAN_OPTIONS=handle_segv=0:detect_leaks=0"});
    }
    return run(command, env);
  }

  std::string freshSave(const std::string& name, bool seenIntro) {
    const std::string path = dir_.file(name);
    if (seenIntro) {
      EXPECT_EQ(zarnet({"save-set", "--save", path, "is_not_first_now_key", "bool", "true"}).code,
                0);
    }
    return path;
  }

  std::string writeScript(const std::string& text) {
    const std::string file = dir_.file("script.txt");
    std::ofstream(file) << text;
    return file;
  }

  testing_support::TempDir dir_;
};

// A player's first road: the title, the opening story and home; then, from a
// save past the tutorial, each of home's four screens. Labels and a picture of
// each stop.
struct TourPart {
  bool seenIntro;
  std::vector<std::string> stops;
};

const TourPart kTour[] = {{false, {"title", "story", "home"}}, {true, {"43", "121", "199", "277"}}};

std::string tourScript(const TourPart& part, const std::string& shots) {
  auto stop = [&](const std::string& name) {
    return "texts\nshot " + shots + "-" + name + ".png\n";
  };
  if (part.seenIntro) {
    std::string s = "wait 1\n";
    for (const auto& x : part.stops) s += "tap " + x + " 30\nwait 1\n" + stop(x) + "back\nwait 1\n";
    return s + "texts\n";
  }
  std::string s = "wait 1.5\n" + stop("title");
  for (int text = 1; text <= 11; ++text) s += "tap 160 300\nwait 1.8\n";
  s += "wait 2.5\n" + stop("story");
  for (int page = 2; page <= 27; ++page) s += "tap 160 40\nwait 0.02\n";
  return s + "wait 3.5\n" + stop("home");
}

TEST_F(JavaLaunchTest, TheJarPlaysTheSameGameAsTheProgram) {
  // The layer's pretend video loads in real time, and its button would show
  // whenever it did: here it never loads, in either JVM.
  const std::vector<std::string> kNoVideo = {"JAVA_TOOL_OPTIONS=-Dzarnet.videoLoadMs=86400000"};
  auto play = [&](bool throughJava) {
    std::string out, frames, err;
    for (const TourPart& part : kTour) {
      const std::string name = std::string(throughJava ? "jar" : "program") + part.stops[0];
      std::vector<std::string> args{"--headless",
                                    "--script",
                                    writeScript(tourScript(part, dir_.file(name))),
                                    "--save",
                                    freshSave(name + ".db", part.seenIntro),
                                    "--now",
                                    "1700000000",
                                    "--seed",
                                    "11"};
      Outcome outcome = throughJava ? jar(args, {}, kNoVideo) : zarnet(args, kNoVideo);
      EXPECT_EQ(outcome.code, 0) << outcome.err;
      for (const auto& stop : part.stops) {
        const std::string picture = slurp(dir_.file(name + "-" + stop + ".png"));
        EXPECT_FALSE(picture.empty()) << name << " " << stop;
        frames += picture;
      }
      out += outcome.out;
      err += outcome.err;
    }
    return std::tuple{out, frames, err};
  };
  const auto [programOut, programFrames, programErr] = play(false);
  const auto [javaOut, javaFrames, javaErr] = play(true);
  EXPECT_NE(programOut.find("Achievements"), std::string::npos) << programOut;
  EXPECT_EQ(javaOut, programOut);
  EXPECT_TRUE(javaFrames == programFrames) << "the jar drew other frames";
  // The game's platform calls reached the layer from the engine's thread.
  for (const char* line : {"[platform] analytics screen: HomeScene",
                           "[platform] notification 1 cancelled (none pending)"}) {
    EXPECT_NE(javaErr.find(line), std::string::npos) << line << "\n" << javaErr;
  }
  EXPECT_EQ(javaErr.find("Java layer"), std::string::npos) << javaErr;

  Outcome bad = jar({"--frobnicate"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("unknown option --frobnicate"), std::string::npos) << bad.err;
}

// The layer's pretend video answers through the settings natives from its own
// threads; the game's calls into it come from the engine's thread, which sees
// only the system class loader.
TEST_F(JavaLaunchTest, TheRewardedVideoPaysThroughTheJar) {
  const std::string save = freshSave("video.db", true);
  ASSERT_EQ(
      zarnet({"save-set", "--save", save, "key_is_first_wake_setting_music", "bool", "true"}).code,
      0);
  // The layer answers on its own threads in real time: the script waits for
  // its answers in real time too, however slow the machine.
  const std::string script =
      "wait 1\n"
      "await key_is_loaded_play_movie_ad true 120\n"
      "wait 0.5\n"
      "tap 30 157\n"
      "wait 0.5\n"
      "tap 206 289\n"
      "await ts_count_key 1 120\n"
      "wait 1\n";
  Outcome outcome =
      jar({"--headless", "--script", writeScript(script), "--save", save, "--now", "1700000000"},
          {"-Dzarnet.videoLoadMs=1", "-Dzarnet.videoPlayMs=1"});
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("[platform] rewarded video: watched to the end"), std::string::npos)
      << outcome.err;
  Outcome dump = zarnet({"save-dump", "--save", save});
  EXPECT_NE(dump.out.find("ts_count_key\tstring\t1\n"), std::string::npos) << dump.out;
}

// Newer phones use 16 KB pages: every loaded segment must be aligned to them.
TEST_F(JavaLaunchTest, TheLibraryLoadsOn16KbPages) {
  const std::string image = slurp(kBuild + "/libzarnet.so");
  ASSERT_GE(image.size(), sizeof(ElfW(Ehdr)));
  ElfW(Ehdr) header;
  std::memcpy(&header, image.data(), sizeof header);
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(header.e_ident), 4),
            "\x7f"
            "ELF");
  ASSERT_EQ(header.e_type, ET_DYN);
  int loads = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment;
    const std::size_t at = header.e_phoff + std::size_t(i) * header.e_phentsize;
    ASSERT_LE(at + sizeof segment, image.size());
    std::memcpy(&segment, image.data() + at, sizeof segment);
    if (segment.p_type != PT_LOAD) continue;
    ++loads;
    EXPECT_GE(segment.p_align, 16384u) << "segment " << i;
    EXPECT_EQ(segment.p_align % 16384, 0u) << "segment " << i;
    EXPECT_EQ(segment.p_vaddr % 16384, segment.p_offset % 16384) << "segment " << i;
  }
  EXPECT_GT(loads, 0);
}

}  // namespace
