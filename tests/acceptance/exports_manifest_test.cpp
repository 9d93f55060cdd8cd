// The library's public surface against the manifest of exports: the dynamic symbols of the built
// library, the manifest and the public header's declarations must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using Names = std::set<std::string>;

// Set once the last family of exports has landed: from then on every name of the manifest must be
// defined. Until then the names below must be, and the rest are listed as missing.
constexpr bool kAllExportsDefined = false;
// Laid out by hand: a case to a line, not a field to a line.
// clang-format off
const Names kDefinedSoFar = {
    "Tavro_Initialize",       "Tavro_Release",         "Tavro_GetDllVersion",
    "Tavro_GetLastError",     "Tavro_GetStatus",       "Tavro_GetVideoFormat",
    "Tavro_GetSamplingRate",  "Tavro_GetConfigFilter", "Tavro_SetConfigFilter",
    "Tavro_Fpga_ReadRegister", "Tavro_Fpga_WriteRegister", "Tavro_Fps",
    "Tavro_GetHalfClock",     "Tavro_SetHalfClock",    "Tavro_SetCrossbar",
    "Tavro_SetSamplingRate",  "Tavro_SetAutoIris",     "Tavro_GetAutoIris",
    "Tavro_SetWaitTime",      "Tavro_GetWaitTime",     "Tavro_Width",
    "Tavro_Height",           "Tavro_SetColorMode",    "Tavro_GetColorMode",
    "Tavro_SetSubSample",     "Tavro_GetSubSample",    "Tavro_SetMirrorH",
    "Tavro_SetMirrorV",       "Tavro_GetMirrorH",      "Tavro_GetMirrorV",
    "Tavro_ReadRegister",     "Tavro_ReadRegisterEx",  "Tavro_WriteRegister",
    "Tavro_WriteRegisterEx",  "Tavro_ReadSromID",      "Tavro_WriteSromID",
    "Tavro_GetIOPort",        "Tavro_SetIOPort",
    "Tavro_LoadConfigFileA",  "Tavro_LoadConfigFileW",
    "Tavro_SaveImage",        "Tavro_SaveImageW",
    "Tavro_Record",           "Tavro_RecordW",
    "Tavro_GetFilterValue",   "Tavro_SetFilterValue",
    "Tavro_GetBrightness", "Tavro_SetBrightness",
    "Tavro_GetContrast", "Tavro_SetContrast",
    "Tavro_GetHue", "Tavro_SetHue",
    "Tavro_GetSaturation", "Tavro_SetSaturation",
    "Tavro_GetSharpness", "Tavro_SetSharpness",
    "Tavro_GetBayerGainRGB", "Tavro_SetBayerGainRGB",
    "Tavro_GetBayerGainRed", "Tavro_SetBayerGainRed",
    "Tavro_GetBayerGainGreen", "Tavro_SetBayerGainGreen",
    "Tavro_GetBayerGainBlue", "Tavro_SetBayerGainBlue",
    "Tavro_GetBayerGainAuto", "Tavro_SetBayerGainAuto",
    "Tavro_GetGamma", "Tavro_SetGamma",
    "Tavro_GetBayerMode", "Tavro_SetBayerMode",
    "Tavro_GetGlobalGain", "Tavro_SetGlobalGain",
    "Tavro_GetColorGainRed", "Tavro_SetColorGainRed",
    "Tavro_GetColorGainGreen1", "Tavro_SetColorGainGreen1",
    "Tavro_GetColorGainGreen2", "Tavro_SetColorGainGreen2",
    "Tavro_GetColorGainBlue", "Tavro_SetColorGainBlue",
    "Tavro_GetExposureTime", "Tavro_SetExposureTime",
    "Tavro_GetGrayMode", "Tavro_SetGrayMode",
    "Tavro_GetGrayGainR", "Tavro_SetGrayGainR",
    "Tavro_GetGrayGainG1", "Tavro_SetGrayGainG1",
    "Tavro_GetGrayGainG2", "Tavro_SetGrayGainG2",
    "Tavro_GetGrayGainB", "Tavro_SetGrayGainB",
    "Tavro_GetGrayOffsetR", "Tavro_SetGrayOffsetR",
    "Tavro_GetGrayOffsetG1", "Tavro_SetGrayOffsetG1",
    "Tavro_GetGrayOffsetG2", "Tavro_SetGrayOffsetG2",
    "Tavro_GetGrayOffsetB", "Tavro_SetGrayOffsetB",
    "Tavro_Preview",          "Tavro_CallBackPreview", "Tavro_Capture",
    "Tavro_SnapShot",         "Tavro_Trigger",         "Tavro_StartPreview",
    "Tavro_StopPreview",      "Tavro_Close",           "Tavro_GetImage",
    "Tavro_SetPreviewWindow",
    "Tavro_SetCameraDlg",     "Tavro_SetAnalogDlg",    "Tavro_SetImageDlg",
};
// clang-format on

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
  const auto header = std::filesystem::path(TAVRO_EXPORTS_FILE).parent_path() / ".." / ".." /
                      "include" / "tavro" / "tavro518qx.h";
  const std::string text = ReadFile(header);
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
    if (fields >> address >> type >> name && type.size() == 1 &&
        std::isupper(static_cast<unsigned char>(type[0]))) {
      names.insert(name);
    }
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return names;
}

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

TEST(ExportsManifest, TheLibraryDefinesTheExports) {
  const Names exported = ExportedSymbols();
  const Names missing = Minus(Manifest(), exported);
  if (kAllExportsDefined) {
    EXPECT_TRUE(missing.empty()) << "not defined: " << Join(missing);
  } else {
    const Names missingNow = Minus(kDefinedSoFar, exported);
    EXPECT_TRUE(missingNow.empty()) << "not defined: " << Join(missingNow);
    if (!missing.empty()) {
      std::printf("%zu of %zu exports are not defined yet: %s\n", missing.size(), Manifest().size(),
                  Join(missing).c_str());
    }
  }
}

}  // namespace
