// The library's public surface against the manifest of exports: the dynamic symbols of the built
// library, the manifest and the public header's declarations must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using Names = std::set<std::string>;

// A file that cannot be opened is a non-fatal failure and reads as empty text, so the calling test
// goes on and compares an empty set.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes one name per line exactly as written, so a trailing blank would make a different name.
// Empty lines are skipped and the set merges duplicates, so its size counts distinct names.
Names Manifest() {
  std::istringstream lines(ReadFile(TAVRO_EXPORTS_FILE));
  Names names;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) names.insert(line);
  }
  return names;
}

// Every function the public header declares.
Names HeaderDeclarations() {
  // The header is located relative to the manifest, two levels above the manifest's directory, so
  // moving either file breaks the lookup.
  const auto header = std::filesystem::path(TAVRO_EXPORTS_FILE).parent_path() / ".." / ".." /
                      "include" / "tavro" / "tavro518qx.h";
  const std::string text = ReadFile(header);
  // Group 1 is the function name. The return type must be a single word; \s also matches line
  // breaks, so a wrapped declaration is found.
  const std::regex declaration(R"(TAVRO_API\s+\w+\s+(Tavro_\w+)\s*\()");
  Names names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), declaration);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

// The defined global (or weak) dynamic symbols of the library.
Names ExportedSymbols() {
  const std::string command = std::string("nm -D --defined-only '") + TAVRO_LIBRARY_FILE + "'";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  Names names;
  if (pipe == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    // A line such as "0000000000001234 T Tavro_Close" splits into address, type and name. An
    // upper-case type letter marks a symbol visible outside the library; lines with fewer fields
    // are skipped.
    if (fields >> address >> type >> name && type.size() == 1 &&
        std::isupper(static_cast<unsigned char>(type[0]))) {
      names.insert(name);
    }
  }
  // The exit status matters: a failed nm would give an empty set, and the check for extra symbols
  // would pass with nothing to compare.
  EXPECT_EQ(pclose(pipe), 0) << command;
  return names;
}

// The names of a that are not in b; set_difference needs sorted ranges, which std::set provides.
// {A, B} minus {B, C} gives {A}.
Names Minus(const Names& a, const Names& b) {
  Names out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
  return out;
}

std::string Join(const Names& names) {
  std::string out;
  for (const std::string& name : names) out += name + " ";
  return out;
}

TEST(ExportsManifest, HasTheHundredAndTwentyFourNames) {
  const Names manifest = Manifest();
  EXPECT_EQ(manifest.size(), 124u);
  for (const std::string& name : manifest) EXPECT_EQ(name.rfind("Tavro_", 0), 0u) << name;
}

TEST(ExportsManifest, IsExactlyWhatThePublicHeaderDeclares) {
  const Names manifest = Manifest();
  const Names declared = HeaderDeclarations();
  EXPECT_TRUE(Minus(manifest, declared).empty())
      << "not declared: " << Join(Minus(manifest, declared));
  EXPECT_TRUE(Minus(declared, manifest).empty())
      << "not in the manifest: " << Join(Minus(declared, manifest));
}

TEST(ExportsManifest, TheLibraryExportsNothingElse) {
  const Names extra = Minus(ExportedSymbols(), Manifest());
  EXPECT_TRUE(extra.empty()) << "exported but not in the manifest: " << Join(extra);
}

// The opposite direction of the previous test; only both together prove the two sets equal.
TEST(ExportsManifest, TheLibraryDefinesTheExports) {
  const Names missing = Minus(Manifest(), ExportedSymbols());
  EXPECT_TRUE(missing.empty()) << "not defined: " << Join(missing);
}

}  // namespace
