// The device language as the engine reports it.
#pragma once

#include "engine/application.h"

namespace text {

// From the running application, else from the host's platform configuration.
engine::LanguageType currentLanguage();

// The string-table folder of a language ("ko.lproj", "en.lproj", ...).
char const* languageFolder(engine::LanguageType language);

}  // namespace text
