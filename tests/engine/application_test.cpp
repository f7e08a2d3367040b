/*
 * Checks what the application object answers about language and platform, and what happens to
 * message boxes and web addresses. Most tests put a configuration, presenter or log sink into
 * engine-wide state and then ask a TestApp on the stack, which is the registered instance only
 * while it lives. The shared teardown puts that engine state back, so tests do not depend on their
 * order. Environment variables lie outside it, and the test that changes PATH restores it itself.
 */
#include "engine/application.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/director.h"
#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::LanguageType;
namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
  std::stringstream s;
  s << std::ifstream(path).rdbuf();
  return s.str();
}

// The callbacks do nothing, because these tests use only what the base class provides.
class TestApp : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override { return true; }
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
};

class ApplicationTest : public ::testing::Test {
 protected:
  // The presenter and log sink set by tests capture local variables by reference, so they must be
  // dropped before a later test can trigger them.
  void TearDown() override {
    engine::setPlatformConfig({});
    engine::clearRecordedAlerts();
    engine::setMessageBoxPresenter(nullptr);
    engine::setLogSink(nullptr);
  }
};

TEST_F(ApplicationTest, LanguageCodesMapToLanguages) {
  // The table fixes the matching rules: either separator works, case does not matter and an
  // encoding after the dot is ignored. Script or region picks the kind of Chinese, while bare zh
  // stays general. The language part must match as a whole, so "zhx" is not Chinese.
  const struct {
    const char* code;
    LanguageType type;
  } cases[] = {
      {"en", LanguageType::ENGLISH},
      {"en_US.UTF-8", LanguageType::ENGLISH},
      {"es", LanguageType::SPANISH},
      {"es-MX", LanguageType::SPANISH},
      {"ko", LanguageType::KOREAN},
      {"ko_KR", LanguageType::KOREAN},
      {"zh", LanguageType::CHINESE},
      {"zh-Hant", LanguageType::TRADITIONAL_CHINESE},
      {"zh-TW", LanguageType::TRADITIONAL_CHINESE},
      {"zh_TW.UTF-8", LanguageType::TRADITIONAL_CHINESE},
      {"zh-Hant-HK", LanguageType::TRADITIONAL_CHINESE},
      {"zh-Hans", LanguageType::SIMPLIFIED_CHINESE},
      {"zh-CN", LanguageType::SIMPLIFIED_CHINESE},
      {"zh_CN", LanguageType::SIMPLIFIED_CHINESE},
      {"ja", LanguageType::JAPANESE},
      {"ja_JP.eucJP", LanguageType::JAPANESE},
      {"fr", LanguageType::FRENCH},
      {"FR-ca", LanguageType::FRENCH},
      {"de", LanguageType::GERMAN},
      {"pt_BR", LanguageType::PORTUGUESE},
      {"C", LanguageType::ENGLISH},
      {"", LanguageType::ENGLISH},
      {"xx", LanguageType::OTHER},
      {"zhx", LanguageType::OTHER},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::languageFromCode(c.code), c.type) << "code \"" << c.code << "\"";
  }
}

TEST_F(ApplicationTest, LanguageComesFromTheConfigElseTheDesktopLocale) {
  TestApp app;
  // An empty LC_ALL has to count as unset, otherwise it would hide the Korean setting below it.
  setenv("LC_ALL", "", 1);
  setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
  setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(app.getCurrentLanguage(), LanguageType::KOREAN) << "LC_MESSAGES before LANG";
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  EXPECT_EQ(app.getCurrentLanguage(), LanguageType::JAPANESE) << "LC_ALL first";
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(app.getCurrentLanguage(), LanguageType::FRENCH);
  setenv("LANG", "C", 1);
  EXPECT_EQ(app.getCurrentLanguage(), LanguageType::ENGLISH);
  EXPECT_EQ(app.getCurrentLanguageCode(), "en");

  // LANG is still C here, so the result shows the configured language winning over the
  // environment. Its code comes back whole, script part included.
  engine::PlatformConfig config;
  config.language = "zh-Hant";
  engine::setPlatformConfig(config);
  EXPECT_EQ(app.getCurrentLanguage(), LanguageType::TRADITIONAL_CHINESE);
  EXPECT_EQ(app.getCurrentLanguageCode(), "zh-Hant");
}

TEST_F(ApplicationTest, TheApplicationRegistersItselfAndReportsTheConfiguredPlatform) {
  // Holds only if no other application object is alive in the process.
  EXPECT_EQ(engine::Application::getInstance(), nullptr);
  {
    TestApp app;
    EXPECT_EQ(engine::Application::getInstance(), &app);
    EXPECT_EQ(app.getTargetPlatform(), engine::Platform::DESKTOP);
    // The same app object follows each new configuration, so the platform is looked up at the call
    // and not fixed at construction.
    for (auto p : {engine::Platform::ANDROID, engine::Platform::IPHONE, engine::Platform::IPAD}) {
      engine::PlatformConfig config;
      config.platform = p;
      engine::setPlatformConfig(config);
      EXPECT_EQ(app.getTargetPlatform(), p);
    }
    app.setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(engine::Director::getInstance().getAnimationInterval(), 1.0 / 30);
  }
  EXPECT_EQ(engine::Application::getInstance(), nullptr) << "no dangling instance";

  engine::GLContextAttrs attrs;
  attrs.depth = 16;
  attrs.stencil = 0;
  engine::Application::setGLContextAttrs(attrs);
  EXPECT_EQ(engine::Application::getGLContextAttrs().depth, 16);
  EXPECT_EQ(engine::Application::getGLContextAttrs().stencil, 0);
  // A field the test left alone keeps its default through the round trip.
  EXPECT_EQ(engine::Application::getGLContextAttrs().red, 8);
}

TEST_F(ApplicationTest, MessageBoxesAreRecordedAndShownByThePresenter) {
  // Sent before there is a presenter: it is recorded but not shown, which is why presented ends
  // with one entry and the record with two.
  engine::messageBox("first", "");
  std::vector<std::string> presented;
  engine::setMessageBoxPresenter(
      [&](const std::string& m, const std::string& t) { presented.push_back(t + "|" + m); });
  engine::messageBox("second", "Title");
  ASSERT_EQ(engine::recordedAlerts().size(), 2u);
  EXPECT_EQ(engine::recordedAlerts()[0].message, "first");
  EXPECT_EQ(engine::recordedAlerts()[1].title, "Title");
  EXPECT_EQ(presented, std::vector<std::string>{"Title|second"});
  engine::clearRecordedAlerts();
  EXPECT_TRUE(engine::recordedAlerts().empty());
}

// xdg-open is replaced by a script that writes down its arguments.
TEST_F(ApplicationTest, OpenUrlHandsTheAddressToXdgOpenAsOneArgumentOnlyInWindowMode) {
  testing_support::TempDir dir;
  const std::string out = dir.file("args.txt");
  const std::string script = dir.file("xdg-open");
  // Writes the argument count, then each argument on its own line. The output goes to a temporary
  // name and is moved into place, so the polling loop below never finds a half-written file.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " << out << ".tmp && mv "
                        << out << ".tmp " << out << "\n";
  chmod(script.c_str(), 0755);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // Put in front of the old path, so this script is found before an installed xdg-open.
  setenv("PATH", (dir.path().string() + ":" + oldPath).c_str(), 1);

  std::vector<std::string> logged;
  engine::setLogSink([&](const std::string&, const std::string& line) { logged.push_back(line); });
  // Contains a space, a semicolon, an ampersand and a command substitution. Going through a shell
  // would split the address or create the "pwned" file, both of which are checked.
  const std::string url = "https://example.invalid/a b?x=1;touch " + dir.file("pwned") + "&y=$(id)";
  TestApp app;
  EXPECT_TRUE(app.openURL(url));  // headless: only logged
  EXPECT_FALSE(fs::exists(out));

  engine::PlatformConfig config;
  config.windowed = true;
  engine::setPlatformConfig(config);
  EXPECT_TRUE(app.openURL(url));
  // The script runs on its own after the launch, so its output is awaited for up to 500 times 10
  // ms, about 5 seconds.
  for (int i = 0; i < 500 && !fs::exists(out); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(slurp(out), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists(dir.file("pwned")));
  // One line for the headless call and one for the windowed call: the address is logged in both
  // modes.
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_NE(logged[0].find(url), std::string::npos);

  // Not a web address: never handed on (a leading '-' would be an option).
  fs::remove(out);
  for (const char* bad : {"--help", "file:///etc/passwd", "javascript:alert(1)", "nonsense"}) {
    EXPECT_FALSE(app.openURL(bad)) << bad;
  }
  // The scheme is recognised in capitals too, and the address is passed on unchanged.
  EXPECT_TRUE(app.openURL("HTTPS://example.invalid/upper"));
  for (int i = 0; i < 500 && !fs::exists(out); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Restored before the last check, so later tests get the old path whatever its result.
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(slurp(out), "1\nHTTPS://example.invalid/upper\n") << "only the good address went out";
}

}  // namespace
