/*
 * Answers questions about platform, language and GL settings, opens web addresses and passes on
 * message boxes. The state is held in file-level globals: the host stores a PlatformConfig through
 * setPlatformConfig, and the Application queries read it on each call, so a later change shows at
 * once. A language goes from the config, or else from the desktop locale, through
 * getCurrentLanguageCode into languageFromCode.
 */
#include "engine/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/director.h"
#include "engine/log.h"

extern char** environ;

namespace engine {

namespace {

Application* gApplication = nullptr;
PlatformConfig gConfig;
GLContextAttrs gGLAttrs;
std::vector<AlertRecord> gAlerts;
std::function<void(const std::string&, const std::string&)> gPresenter;

std::string lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char can hold for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// "zh_TW.UTF-8@euro" -> "zh_TW"
std::string stripLocale(const std::string& locale) {
  std::string s = locale.substr(0, locale.find_first_of(".@"));
  return s;
}

std::string desktopLocale() {
  // The order is the POSIX precedence. A variable set to the empty string counts as unset, so the
  // next one is tried.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && v[0]) return stripLocale(v);
  }
  return "";
}

// spawn keeps no zombie around: xdg-open returns quickly after handing the
// address on, so a detached waiter reaps it.
void reapLater(pid_t pid) {
  std::thread([pid] {
    // pid is captured by value because this thread outlives the call that started it.
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace

Application::Application() { gApplication = this; }

Application::~Application() {
  // If a newer Application has registered itself since, destroying the older one must leave that
  // registration alone.
  if (gApplication == this) gApplication = nullptr;
}

Application* Application::getInstance() { return gApplication; }

void Application::setAnimationInterval(double seconds) {
  Director::getInstance().setAnimationInterval(seconds);
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { gGLAttrs = attrs; }
GLContextAttrs Application::getGLContextAttrs() { return gGLAttrs; }

Platform Application::getTargetPlatform() const { return gConfig.platform; }

std::string Application::getCurrentLanguageCode() const {
  std::string code = gConfig.language.empty() ? desktopLocale() : gConfig.language;
  // A desktop locale of "C.UTF-8" has been stripped to "C" by now and becomes "en". A code from
  // the config is returned as it was given, suffix included.
  if (code.empty() || code == "C" || code == "POSIX") return "en";
  return code;
}

LanguageType Application::getCurrentLanguage() const {
  return languageFromCode(getCurrentLanguageCode());
}

bool Application::openURL(const std::string& url) {
  log("APPLICATION", "openURL %s", url.c_str());
  if (!gConfig.windowed) return true;
  // Only web addresses: anything else (file:, a leading '-' read as an
  // option) is not for a browser to open on the game's behalf.
  const std::string scheme = lower(url.substr(0, url.find(':') + 1));
  if (scheme != "http:" && scheme != "https:") {
    log("APPLICATION", "openURL refused: not an http(s) address");
    return false;
  }
  // One argv element and no shell: the address cannot become a command.
  std::string program = "xdg-open";
  // posix_spawnp wants mutable char pointers and a null pointer that ends the list.
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself, so strerror takes rc and not errno.
  if (rc != 0) {
    log("APPLICATION", "cannot start xdg-open: %s", std::strerror(rc));
    return false;
  }
  reapLater(pid);
  return true;
}

void setPlatformConfig(const PlatformConfig& config) { gConfig = config; }
const PlatformConfig& getPlatformConfig() { return gConfig; }

LanguageType languageFromCode(const std::string& rawCode) {
  // "zh_TW.UTF-8" becomes "zh_tw" here and "zh-tw" after the replace, so the tests below need only
  // lower case and hyphens.
  std::string code = lower(stripLocale(rawCode));
  std::replace(code.begin(), code.end(), '_', '-');
  if (code.rfind("zh", 0) == 0) {
    if (code == "zh") return LanguageType::CHINESE;
    const std::string rest = code.substr(2);
    if (rest.find("hant") != std::string::npos || rest == "-tw" || rest == "-hk" || rest == "-mo")
      return LanguageType::TRADITIONAL_CHINESE;
    if (rest.find("hans") != std::string::npos || rest == "-cn" || rest == "-sg")
      return LanguageType::SIMPLIFIED_CHINESE;
    // The bare "zh" has returned above, so rest has at least one character. A code such as "zhx"
    // is not Chinese and goes on to the table, ending as OTHER.
    if (rest[0] == '-') return LanguageType::CHINESE;
  }
  std::string primary = code.substr(0, code.find('-'));
  static const struct {
    const char* code;
    LanguageType type;
  } kLanguages[] = {
      {"en", LanguageType::ENGLISH},  {"fr", LanguageType::FRENCH},
      {"it", LanguageType::ITALIAN},  {"de", LanguageType::GERMAN},
      {"es", LanguageType::SPANISH},  {"nl", LanguageType::DUTCH},
      {"ru", LanguageType::RUSSIAN},  {"ko", LanguageType::KOREAN},
      {"ja", LanguageType::JAPANESE}, {"pt", LanguageType::PORTUGUESE},
      {"zh", LanguageType::CHINESE},
  };
  for (const auto& l : kLanguages) {
    if (primary == l.code) return l.type;
  }
  // The same fallback to English as in getCurrentLanguageCode, for callers that pass a raw code
  // directly.
  if (primary.empty() || primary == "c" || primary == "posix") return LanguageType::ENGLISH;
  return LanguageType::OTHER;
}

void messageBox(const std::string& message, const std::string& title) {
  log("APPLICATION", "messageBox \"%s\": %s", title.c_str(), message.c_str());
  // Recorded whether or not a presenter is installed; the list grows until clearRecordedAlerts.
  gAlerts.push_back({message, title});
  if (gPresenter) gPresenter(message, title);
}

const std::vector<AlertRecord>& recordedAlerts() { return gAlerts; }
void clearRecordedAlerts() { gAlerts.clear(); }

void setMessageBoxPresenter(std::function<void(const std::string&, const std::string&)> p) {
  gPresenter = std::move(p);
}

}  // namespace engine
