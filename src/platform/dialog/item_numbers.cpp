/*
 * Converts between the text of dialog items and 32-bit numbers, signed or unsigned.
 */
#include "platform/dialog/item_numbers.h"

#include <cctype>
#include <limits>

namespace tv {

bool ParseItemInt(const std::string& text, bool isSigned, int32_t* value) {
  size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  const bool negative = isSigned && text[at] == '-';
  if (negative) ++at;
  // The negative side reaches one further: when signed, "-2147483648" is accepted and "2147483648"
  // refused.
  const int64_t limit = !isSigned  ? int64_t{std::numeric_limits<uint32_t>::max()}
                        : negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                   : int64_t{std::numeric_limits<int32_t>::max()};
  int64_t magnitude = 0;
  size_t digits = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++digits) {
    magnitude = magnitude * 10 + (text[at] - '0');
    // Checked after every digit, so magnitude never grows far enough to overflow 64 bits, however
    // long the text is.
    if (magnitude > limit) return false;
  }
  if (digits == 0) return false;
  *value = static_cast<int32_t>(static_cast<uint32_t>(negative ? -magnitude : magnitude));
  return true;
}

std::string FormatItemInt(int64_t value, bool isSigned) {
  // The casts keep the low 32 bits, so -1 written as unsigned gives "4294967295".
  return isSigned ? std::to_string(static_cast<int32_t>(value))
                  : std::to_string(static_cast<uint32_t>(value));
}

}  // namespace tv
