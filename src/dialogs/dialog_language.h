#pragma once

#include "platform/text/text.h"

namespace dialogs {

// The dialogs come in Japanese on a system whose default language is Japanese, else in English.
inline bool JapaneseDialogs() { return tv::SystemDefaultLanguage() == tv::kLanguageJapanese; }

// The dialogs' templates are found in the library's own module by this name.
inline constexpr const char* kResourceModuleName = "TavroSdk_518QX_RQT.dll";

}  // namespace dialogs
