// The application base class and platform queries. The game derives its
// application from Application; the host (window or headless) calls the hooks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/types.h"

namespace engine {

enum class Platform { DESKTOP, ANDROID, IPHONE, IPAD };

enum class LanguageType {
  ENGLISH,
  CHINESE,
  TRADITIONAL_CHINESE,
  SIMPLIFIED_CHINESE,
  FRENCH,
  ITALIAN,
  GERMAN,
  SPANISH,
  DUTCH,
  RUSSIAN,
  KOREAN,
  JAPANESE,
  PORTUGUESE,
  OTHER,
};

// What the host tells the engine about the device it pretends to be.
struct PlatformConfig {
  Platform platform = Platform::DESKTOP;
  std::string language;   // code: "en", "es", "ko", "zh", "zh-Hant", "zh-Hans", "ja", "fr"...
                          // empty: the desktop locale (LANG / LC_ALL)
  bool windowed = false;  // window mode: openURL hands the address to xdg-open
};

struct GLContextAttrs {
  int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
 public:
  Application();  // registers itself as the instance
  virtual ~Application();
  static Application* getInstance();

  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  virtual void setAnimationInterval(double seconds);  // forwards to the director
  virtual void initGLContextAttrs() {}
  static void setGLContextAttrs(const GLContextAttrs& attrs);
  static GLContextAttrs getGLContextAttrs();

  Platform getTargetPlatform() const;
  LanguageType getCurrentLanguage() const;
  std::string getCurrentLanguageCode() const;
  // Logged; in window mode handed to xdg-open as one argument (no shell).
  bool openURL(const std::string& url);
};

void setPlatformConfig(const PlatformConfig& config);
const PlatformConfig& getPlatformConfig();
LanguageType languageFromCode(const std::string& code);

// The platform alert box: non-blocking. Window mode shows an in-game overlay
// with an OK button; headless mode records it.
void messageBox(const std::string& message, const std::string& title);
struct AlertRecord {
  std::string message, title;
};
const std::vector<AlertRecord>& recordedAlerts();
void clearRecordedAlerts();
// The window host installs the overlay presenter here.
void setMessageBoxPresenter(std::function<void(const std::string&, const std::string&)> p);

}  // namespace engine
