#pragma once
#include <cstddef>

namespace tv {

// UTF-16 (NUL-terminated) to UTF-8 into out[0..outSize), NUL-terminated. Strict: an unpaired
// surrogate, or a result that does not fit with its terminator, fails (false, out undefined).
bool Utf16ToUtf8(const char16_t* text, char* out, std::size_t outSize);
// UTF-8 to UTF-16 into out[0..outCount) characters, NUL-terminated; false when it does not fit
// or the input is not valid UTF-8.
bool Utf8ToUtf16(const char* text, char16_t* out, std::size_t outCount);

constexpr int kLanguageEnglish = 1033;
constexpr int kLanguageJapanese = 1041;
// The user's default language: Japanese when LC_ALL, LC_MESSAGES or LANG (the first one set)
// starts with "ja", else English.
int SystemDefaultLanguage();

}  // namespace tv
