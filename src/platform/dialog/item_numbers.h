#pragma once
#include <cstdint>
#include <string>

namespace tv {

// The leading decimal number of an item's text, after any spaces; a minus sign only when
// isSigned. false when there is none or it does not fit in 32 bits of that kind (int32_t, or
// uint32_t kept in the bits of *value).
bool ParseItemInt(const std::string& text, bool isSigned, int32_t* value);

// value as the decimal text of a 32-bit number of that kind.
std::string FormatItemInt(int64_t value, bool isSigned);

}  // namespace tv
