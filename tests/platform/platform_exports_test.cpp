// The platform library's dynamic symbols: the C functions of the public header in the public
// version node, the C++ internals of namespace tv in the private one, and nothing else.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tavro/platform.h"

namespace {

using Names = std::set<std::string>;

constexpr const char* kPublicNode = "TAVRO_PLATFORM_1";
constexpr const char* kPrivateNode = "TAVRO_PLATFORM_PRIVATE";
// Mangled prefixes of namespace tv: functions and data, const member functions, and the
// typeinfo, typeinfo name and vtable of its classes.
constexpr const char* kInternalPrefixes[] = {"_ZN2tv", "_ZNK2tv", "_ZTIN2tv", "_ZTSN2tv",
                                             "_ZTVN2tv"};

// The file the test process loaded the platform library from.
std::string PlatformLibraryFile() {
  Dl_info info{};
  EXPECT_NE(dladdr(reinterpret_cast<void*>(&TvCreateMessageWindow), &info), 0);
  return info.dli_fname ? info.dli_fname : "";
}

// Every function the public header declares.
Names HeaderDeclarations() {
  const auto header = std::filesystem::path(TAVRO_EXPORTS_FILE).parent_path() / ".." / ".." /
                      "include" / "tavro" / "platform.h";
  std::ifstream in(header);
  EXPECT_TRUE(in.good()) << header;
  const std::regex declaration(R"(^[A-Za-z_][\w\s\*]*[\s\*](Tv\w+)\s*\()");
  Names names;
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, match, declaration)) names.insert(match[1]);
  }
  return names;
}

// The library's defined dynamic symbols by version node ("" for none). The nodes themselves
// appear as absolute symbols named after them, under the key "nodes".
std::map<std::string, Names> SymbolsByNode(const std::string& library) {
  const std::string command = "nm -D --defined-only --with-symbol-versions '" + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::map<std::string, Names> nodes;
  if (pipe == nullptr) return nodes;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, symbol;
    if (!(fields >> address >> type >> symbol)) continue;
    const std::size_t at = symbol.find('@');
    const std::string name = symbol.substr(0, at);
    const std::string node =
        at == std::string::npos ? "" : symbol.substr(symbol.find_first_not_of('@', at));
    nodes[type == "A" ? "nodes" : node].insert(name);
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return nodes;
}

bool IsInternal(const std::string& name) {
  return std::any_of(std::begin(kInternalPrefixes), std::end(kInternalPrefixes),
                     [&](const char* prefix) { return name.rfind(prefix, 0) == 0; });
}

std::string Join(const Names& names) {
  std::string out;
  for (const std::string& name : names) out += name + " ";
  return out;
}

class PlatformExports : public ::testing::Test {
 protected:
  const std::map<std::string, Names> nodes_ = SymbolsByNode(PlatformLibraryFile());

  Names Node(const std::string& node) const {
    auto it = nodes_.find(node);
    return it == nodes_.end() ? Names{} : it->second;
  }
};

TEST_F(PlatformExports, ThePublicNodeIsExactlyThePublicHeader) {
  const Names declared = HeaderDeclarations();
  EXPECT_TRUE(declared.count("TvGetDroppedMessageCount")) << "the header was not read whole";
  EXPECT_EQ(Node(kPublicNode), declared);
}

TEST_F(PlatformExports, EverythingElseIsInternalAndInThePrivateNode) {
  EXPECT_EQ(Node("nodes"), (Names{kPublicNode, kPrivateNode}));
  for (const auto& [node, names] : nodes_) {
    EXPECT_TRUE(node == "nodes" || node == kPublicNode || node == kPrivateNode)
        << "symbols in node '" << node << "': " << Join(names);
  }
  Names strays;
  for (const std::string& name : Node(kPrivateNode))
    if (!IsInternal(name)) strays.insert(name);
  EXPECT_TRUE(strays.empty()) << "not of namespace tv: " << Join(strays);
}

TEST_F(PlatformExports, ThePrivateNodeCarriesWhatTheLibrariesAboveUse) {
  const Names internal = Node(kPrivateNode);
  // tv::PostMessage(HWND, uint32_t, uintptr_t, intptr_t, const void*), the simulator's control
  // interface (tv::camsim::Configure) and a class's vtable (tv::camsim::Camera).
  for (const char* needed : {"_ZN2tv11PostMessageEP8TvWindowjmlPKv",
                             "_ZN2tv6camsim9ConfigureERKNS0_6ConfigE", "_ZTVN2tv6camsim6CameraE"})
    EXPECT_TRUE(internal.count(needed)) << needed;
}

}  // namespace
