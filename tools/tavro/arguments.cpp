/*
 * Sorts a command's words into options and positional words and turns number texts into checked
 * integers. The constructor does the sorting in one pass, and commands then query the result by an
 * option's long name. Bad input leaves as a UsageError. A help word is only recorded, so the
 * caller has to ask HelpWanted before it checks for missing words.
 */
#include "arguments.h"

#include <charconv>

#include "tool_failure.h"

namespace {

// True for -5, but not for a lone minus or -x, which the constructor refuses as unknown options.
bool LooksLikeNumber(std::string_view word) {
  return word.size() > 1 && word[0] == '-' && word[1] >= '0' && word[1] <= '9';
}

// Without the check for an empty short name, an empty word would match every option that has none.
// The result points into the caller's table.
const ValueOption* FindIn(std::span<const ValueOption> options, std::string_view word) {
  for (const ValueOption& option : options) {
    if (word == option.name || (!option.shortName.empty() && word == option.shortName)) {
      return &option;
    }
  }
  return nullptr;
}

const ValueOption* FindOption(std::span<const ValueOption> options, std::string_view word) {
  const ValueOption* option = FindIn(options, word);
  return option ? option : FindIn(kGlobalOptions, word);
}

}  // namespace

Arguments::Arguments(std::span<const std::string> words, std::span<const ValueOption> options) {
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--help" || word == "-h") {
      m_help = true;
    } else if (const ValueOption* option = FindOption(options, word)) {
      if (option->flag) {
        // The empty entry is what makes Has return true for a flag.
        m_values[std::string(option->name)] = "";
        continue;
      }
      if (i + 1 == words.size()) throw UsageError(std::string(word) + " needs a value");
      // The next word is taken unexamined, so "-o -" and "--ms -5" work. The key is the long name
      // even when the short form was typed, and a repeated option keeps its last value.
      m_values[std::string(option->name)] = words[++i];
    } else if (word.starts_with('-') && !LooksLikeNumber(word)) {
      throw UsageError("unknown option " + std::string(word));
    } else {
      m_positional.emplace_back(word);
    }
  }
}

std::optional<std::string> Arguments::Value(std::string_view name) const {
  const auto found = m_values.find(name);
  if (found == m_values.end()) return std::nullopt;
  return found->second;
}

void Arguments::ExpectPositional(size_t min, size_t max, std::string_view names) const {
  if (m_positional.size() < min) throw UsageError("missing " + std::string(names));
  if (m_positional.size() > max) {
    // Index max is the first surplus word: with max 1, Brightness Contrast reports Contrast.
    throw UsageError("unexpected argument '" + m_positional[max] + "'");
  }
}

int32_t ParseInteger(std::string_view text, std::string_view what, int64_t min, int64_t max) {
  const bool negative = text.starts_with('-');
  std::string_view digits = negative ? text.substr(1) : text;
  int base = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    base = 16;
  }
  int64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  const std::string quoted = std::string(what) + " '" + std::string(text) + "'";
  // For a number too long for 64 bits from_chars still moves end past all its digits, so it is
  // reported as out of range and not as malformed.
  const bool tooLong = error == std::errc::result_out_of_range;
  // A bare 0x leaves no digits, 1.5 stops at the point, and --5 yields a negative magnitude after
  // the first minus is removed; all three are invalid.
  if (digits.empty() || (error != std::errc() && !tooLong) ||
      end != digits.data() + digits.size() || magnitude < 0) {
    throw UsageError("invalid " + quoted + ": expected a decimal or 0x hexadecimal number");
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (tooLong || value < min || value > max) {
    throw UsageError(quoted + " is out of range " + std::to_string(min) + ".." +
                     std::to_string(max));
  }
  // Loses nothing as long as the caller's min and max fit 32 bits.
  return static_cast<int32_t>(value);
}

std::optional<int32_t> DeviceOption(const Arguments& arguments) {
  const std::optional<std::string> device = arguments.Value("--device");
  if (!device) return std::nullopt;
  return ParseInteger(*device, "device number", 0, 31);
}
