#pragma once
// Command-line options of the soak and scale programs: integers given as --name N or --name=N,
// each with a default, so that a short run is one option away.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace bench {

class RunOptions {
 public:
  // name -> (default, what it sets), for the usage text.
  struct Option {
    long value;
    const char* meaning;
  };
  explicit RunOptions(std::map<std::string, Option> options) : m_options(std::move(options)) {}

  // false, with the usage printed, for --help, an unknown name or a value that is not a
  // non-negative integer.
  bool Parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
      std::string argument = argv[i];
      std::string value;
      if (const auto equals = argument.find('='); equals != std::string::npos) {
        value = argument.substr(equals + 1);
        argument.resize(equals);
      } else if (i + 1 < argc) {
        value = argv[++i];
      }
      const auto found =
          argument.rfind("--", 0) == 0 ? m_options.find(argument.substr(2)) : m_options.end();
      char* end = nullptr;
      const long number = std::strtol(value.c_str(), &end, 10);
      if (found == m_options.end() || value.empty() || *end != '\0' || number < 0) {
        PrintUsage(argv[0]);
        return false;
      }
      found->second.value = number;
    }
    return true;
  }

  long operator[](const std::string& name) const { return m_options.at(name).value; }

 private:
  void PrintUsage(const char* program) const {
    std::fprintf(stderr, "usage: %s", program);
    for (const auto& [name, option] : m_options) std::fprintf(stderr, " [--%s N]", name.c_str());
    std::fprintf(stderr, "\n");
    for (const auto& [name, option] : m_options) {
      std::fprintf(stderr, "  --%-14s %s (default %ld)\n", name.c_str(), option.meaning,
                   option.value);
    }
  }

  std::map<std::string, Option> m_options;
};

}  // namespace bench
