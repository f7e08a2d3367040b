/*
 * Finds the language in use and maps it to the folder that holds its string table; the two
 * functions keep no state, so each call asks the engine again.
 */
#include "text/language.h"

namespace text {

engine::LanguageType currentLanguage() {
  if (engine::Application* app = engine::Application::getInstance()) {
    return app->getCurrentLanguage();
  }
  return engine::languageFromCode(engine::getPlatformConfig().language);
}

char const* languageFolder(engine::LanguageType language) {
  switch (language) {
    case engine::LanguageType::KOREAN:
      return "ko.lproj";
    case engine::LanguageType::TRADITIONAL_CHINESE:
      return "zh-Hant-TW.lproj";
    case engine::LanguageType::SIMPLIFIED_CHINESE:
      return "zh-Hans-CN.lproj";
    case engine::LanguageType::CHINESE:
      return "zh.lproj";
    case engine::LanguageType::SPANISH:
      return "es.lproj";
    // Languages without a case of their own read the English table.
    default:
      return "en.lproj";
  }
}

}  // namespace text
