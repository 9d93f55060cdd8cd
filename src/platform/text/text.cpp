/*
 * Converts NUL-terminated text between UTF-16 and UTF-8 in buffers the caller supplies, and picks
 * a default language from the locale variables. Both converters make one pass: decode a code
 * point, check that its encoding leaves room for the terminator, then write it. They stop at the
 * first invalid or oversized character, so a failed call can leave partial, unterminated output.
 */
#include "platform/text/text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace tv {
namespace {

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at text, rejecting overlong forms, surrogates and values beyond
// U+10FFFF; returns its length, or 0 when the sequence is not valid.
std::size_t DecodeUtf8(const unsigned char* text, uint32_t* codePoint) {
  const unsigned char lead = text[0];
  std::size_t length;
  uint32_t value;
  // The smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is rejected as
  // overlong.
  uint32_t minimum;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a sequence.
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // A NUL terminator is not a continuation byte, so this never reads past the end.
    if (!IsContinuation(text[i])) return 0;
    value = (value << 6) | (text[i] & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || IsHighSurrogate(value) || IsLowSurrogate(value))
    return 0;
  *codePoint = value;
  return length;
}

}  // namespace

bool Utf16ToUtf8(const char16_t* text, char* out, std::size_t outSize) {
  if (text == nullptr || out == nullptr || outSize == 0) return false;
  std::size_t used = 0;
  for (std::size_t i = 0; text[i] != 0; ++i) {
    uint32_t codePoint = text[i];
    if (IsHighSurrogate(codePoint)) {
      // A high surrogate at the end of the text meets the terminator here and fails, so the read
      // stays within the text.
      if (!IsLowSurrogate(text[i + 1])) return false;
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsLowSurrogate(codePoint)) {
      return false;
    }
    unsigned char bytes[4];
    std::size_t length;
    if (codePoint < 0x80) {
      bytes[0] = static_cast<unsigned char>(codePoint);
      length = 1;
    } else if (codePoint < 0x800) {
      bytes[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
      bytes[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
      length = 2;
    } else if (codePoint < 0x10000) {
      bytes[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
      bytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
      bytes[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
      length = 3;
    } else {
      bytes[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
      bytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
      bytes[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
      bytes[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
      length = 4;
    }
    // used stays below outSize, so the subtraction cannot wrap; with 3 bytes left, a 3-byte
    // character fails.
    if (outSize - used <= length) return false;  // the terminator needs a byte too
    std::memcpy(out + used, bytes, length);
    used += length;
  }
  out[used] = '\0';
  return true;
}

bool Utf8ToUtf16(const char* text, char16_t* out, std::size_t outCount) {
  if (text == nullptr || out == nullptr || outCount == 0) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::size_t used = 0;
  while (*bytes != 0) {
    uint32_t codePoint;
    const std::size_t length = DecodeUtf8(bytes, &codePoint);
    if (length == 0) return false;
    bytes += length;
    const std::size_t units = codePoint < 0x10000 ? 1 : 2;
    if (outCount - used <= units) return false;
    if (units == 1) {
      out[used++] = static_cast<char16_t>(codePoint);
    } else {
      // Splits what the other converter joins: 0x1F600 leaves 0xF600, whose upper bits 0x3D and
      // low 10 bits 0x200 give D83D DE00.
      codePoint -= 0x10000;
      out[used++] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
      out[used++] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    }
  }
  out[used] = u'\0';
  return true;
}

int SystemDefaultLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] == '\0') continue;
    // The first non-empty variable decides alone: LC_ALL=C gives English even when LANG is ja_JP.
    return std::strncmp(value, "ja", 2) == 0 ? kLanguageJapanese : kLanguageEnglish;
  }
  return kLanguageEnglish;
}

}  // namespace tv
