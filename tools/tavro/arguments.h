#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// An option that takes a value: "--output FILE", or its short form "-o FILE"; or, when it is a
// flag, one that stands alone ("--json").
struct ValueOption {
  std::string_view name;
  std::string_view shortName = {};
  bool flag = false;
};

// Options every command takes, before or after the command's name.
inline constexpr ValueOption kGlobalOptions[] = {{"--device"}};

// A command's words after the command name: positional words, options with values, and the help
// flag (--help or -h), which every command knows. Words that start with "-" but are not a known
// option are refused, except negative numbers, which are positional.
class Arguments {
 public:
  // Takes the command's options and the global ones.
  Arguments(std::span<const std::string> words, std::span<const ValueOption> options);

  bool HelpWanted() const { return m_help; }
  const std::vector<std::string>& Positional() const { return m_positional; }
  // The value given for the option (by its long name), if it was given; empty for a flag.
  std::optional<std::string> Value(std::string_view name) const;
  // Whether the option (by its long name) was given.
  bool Has(std::string_view name) const { return Value(name).has_value(); }
  // Throws a usage error unless between min and max positional words were given; names says what
  // they are, for the message ("NAME VALUE").
  void ExpectPositional(size_t min, size_t max, std::string_view names) const;

 private:
  std::vector<std::string> m_positional;
  std::map<std::string, std::string, std::less<>> m_values;
  bool m_help = false;
};

// A decimal or 0x-hexadecimal integer within [min, max]; what names it in the error message.
int32_t ParseInteger(std::string_view text, std::string_view what, int64_t min, int64_t max);

// The --device option: a device number 0..31, if given.
std::optional<int32_t> DeviceOption(const Arguments& arguments);
