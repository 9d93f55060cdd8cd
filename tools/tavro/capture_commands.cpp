// tavro snap / tavro record: still pictures and AVI clips.
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <thread>

#include "camera_session.h"
#include "color_modes.h"
#include "command.h"
#include "tavro/tavro518qx.h"
#include "tool_failure.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long beyond its duration a recording may take before the tool gives up on it: the first
// frame has to arrive before the duration starts to count.
constexpr std::chrono::seconds kStartAllowance{30};

// A file format by the name --format takes, the extensions that imply it and its code for
// Tavro_SaveImage.
struct FileFormat {
  std::string_view name;
  std::array<std::string_view, 2> extensions;
  int32_t code;
};

constexpr std::array kFormats{
    FileFormat{"bmp", {".bmp"}, 0},
    FileFormat{"raw", {".raw"}, 1},
    FileFormat{"jpg", {".jpg", ".jpeg"}, 2},
    FileFormat{"jpg70", {}, 3},
    FileFormat{"jpg20", {}, 4},
    FileFormat{"png", {".png"}, 5},
    FileFormat{"tif", {".tif", ".tiff"}, 6},
};

const FileFormat* FormatByName(std::string_view name) {
  for (const FileFormat& format : kFormats) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

const FileFormat* FormatByExtension(const std::string& file) {
  std::string extension = std::filesystem::path(file).extension().string();
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension.empty()) return nullptr;
  for (const FileFormat& format : kFormats) {
    if (std::ranges::find(format.extensions, extension) != format.extensions.end()) {
      return &format;
    }
  }
  return nullptr;
}

std::string RequiredOutput(const Arguments& arguments) {
  const std::optional<std::string> output = arguments.Value("--output");
  if (!output || output->empty()) throw UsageError("missing -o FILE");
  return *output;
}

const FileFormat& ChosenFormat(const Arguments& arguments, const std::string& file) {
  if (const std::optional<std::string> name = arguments.Value("--format")) {
    if (const FileFormat* format = FormatByName(*name)) return *format;
    throw UsageError("unknown format '" + *name + "' (bmp, raw, jpg, jpg70, jpg20, png, tif)");
  }
  if (const FileFormat* format = FormatByExtension(file)) return *format;
  throw UsageError("cannot tell the format from '" + file + "': give --format");
}

std::optional<ColorMode> ChosenMode(const Arguments& arguments) {
  const std::optional<std::string> bits = arguments.Value("--mode");
  if (!bits) return std::nullopt;
  const int32_t value = ParseInteger(*bits, "colour mode", 0, 64);
  const std::optional<ColorMode> mode = ColorModeByBitsPerPixel(value);
  if (!mode) throw UsageError("colour mode " + *bits + " is not one of 8, 16, 24, 32, 48, 64");
  return mode;
}

ExitStatus RunSnap(const Arguments& arguments) {
  arguments.ExpectPositional(0, 0, "");
  const std::string file = RequiredOutput(arguments);
  const FileFormat& format = ChosenFormat(arguments, file);
  const std::optional<ColorMode> requested = ChosenMode(arguments);

  const CameraSession camera(arguments);
  const uint32_t handle = camera.Handle();
  if (requested) {
    camera.Check(Tavro_SetColorMode(handle, requested->bitsPerPixel) == 1,
                 "setting colour mode " + std::to_string(requested->bitsPerPixel));
  }
  // The frame stays in the camera's own image, which Tavro_SaveImage writes; no copy needed.
  camera.Check(Tavro_SnapShot(handle, nullptr, 0, 1) == 1, "taking a snapshot");
  camera.Check(Tavro_SaveImage(handle, file.c_str(), format.code) == 1, "saving " + file,
               "the file could not be written");
  const std::optional<ColorMode> mode = ColorModeBySignificantBits(Tavro_GetColorMode(handle));
  std::cout << file << ": " << Tavro_Width(handle) << " x " << Tavro_Height(handle) << ", "
            << (mode ? mode->description : "unknown colour mode") << ", " << format.name << '\n';
  return ExitStatus::kOk;
}

// The header fields of an AVI file that tell whether the recorder has finished it.
struct AviHeader {
  uint32_t riffSize = 0;  // 0 until the recording is finished
  uint32_t microSecPerFrame = 0;
  uint32_t totalFrames = 0;
  uint64_t fileSize = 0;
};

uint32_t LittleEndian32(const unsigned char* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

AviHeader ReadAviHeader(const std::string& file) {
  AviHeader header;
  std::ifstream in(file, std::ios::binary);
  unsigned char bytes[52] = {};
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return header;
  header.riffSize = LittleEndian32(bytes + 4);
  header.microSecPerFrame = LittleEndian32(bytes + 32);
  header.totalFrames = LittleEndian32(bytes + 48);
  std::error_code error;
  header.fileSize = std::filesystem::file_size(file, error);
  return header;
}

bool Finished(const AviHeader& header) {
  return header.riffSize != 0 && header.riffSize + uint64_t{8} == header.fileSize;
}

void ShowProgress(const std::string& file, Clock::duration elapsed, int32_t durationMs) {
  const double total = durationMs / 1000.0;
  const double seconds = std::min(std::chrono::duration<double>(elapsed).count(), total);
  std::cerr << "\rrecording " << file << ": " << std::fixed << std::setprecision(1) << seconds
            << " of " << total << " s" << std::flush;
}

ExitStatus RunRecord(const Arguments& arguments) {
  arguments.ExpectPositional(0, 0, "");
  const std::string file = RequiredOutput(arguments);
  const std::optional<std::string> ms = arguments.Value("--ms");
  if (!ms) throw UsageError("missing --ms N");
  const int32_t durationMs = ParseInteger(*ms, "duration", 0, std::numeric_limits<int32_t>::max());

  const CameraSession camera(arguments);
  const uint32_t handle = camera.Handle();
  camera.Check(Tavro_Record(handle, file.c_str(), durationMs, 0) == 1,
               "starting to record " + file);

  // The recorder tells no one when it is done: it finishes the file (size fields written) and
  // stops on its own, while live acquisition goes on. So watch the file, and any code the
  // acquisition records on the way (a stopped stream ends the supply of frames). The duration
  // counts from the first frame, so allow generously for the start.
  const Clock::time_point start = Clock::now();
  const auto allowance = milliseconds(durationMs) + kStartAllowance;
  std::vector<int32_t> codes;
  bool finished = false;
  while (!finished && codes.empty() && Clock::now() - start < allowance) {
    std::this_thread::sleep_for(milliseconds(100));
    ShowProgress(file, Clock::now() - start, durationMs);
    finished = Finished(ReadAviHeader(file));
    codes = camera.TakeErrors();
  }
  std::cerr << '\n';
  // Ends live acquisition; waits for the recorder, which finishes the file if it had not yet.
  camera.Check(Tavro_StopPreview(handle) == 1, "stopping the camera");
  if (!codes.empty()) throw CameraFailure("recording " + file, codes);
  if (!finished) {
    throw ToolFailure(ExitStatus::kCameraFailed,
                      "recording " + file + " did not end in time; stopped it early");
  }
  const AviHeader header = ReadAviHeader(file);
  std::cout << file << ": " << header.totalFrames << " frames, " << Tavro_Width(handle) << " x "
            << Tavro_Height(handle);
  if (header.microSecPerFrame != 0) {
    std::cout << ", " << std::fixed << std::setprecision(1) << 1e6 / header.microSecPerFrame
              << " frames per second";
  }
  std::cout << '\n';
  return ExitStatus::kOk;
}

constexpr ValueOption kSnapOptions[] = {{"--output", "-o"}, {"--format"}, {"--mode"}, {"--device"}};
constexpr ValueOption kRecordOptions[] = {{"--output", "-o"}, {"--ms"}, {"--device"}};

}  // namespace

const Command kSnapCommand{
    "snap",
    "take one picture into a file",
    "Usage: tavro snap -o FILE [--format F] [--mode BITS] [--device N]\n\n"
    "Takes one frame and saves it.\n"
    "  -o, --output FILE  the picture file\n"
    "  --format F         bmp, raw (pixel memory, no header), jpg (quality 100), jpg70,\n"
    "                     jpg20, png or tif; without it the extension of FILE decides\n"
    "                     (.bmp .raw .jpg .jpeg .png .tif .tiff)\n"
    "  --mode BITS        the colour mode for this frame (not kept): 8 or 16 (grey), 24,\n"
    "                     32, 48 or 64 (colour)\n",
    kSnapOptions,
    RunSnap,
};

const Command kRecordCommand{
    "record",
    "record an uncompressed AVI clip",
    "Usage: tavro record -o FILE.avi --ms N [--device N]\n\n"
    "Records live video for N milliseconds, counted from the first frame, into an\n"
    "uncompressed 24-bit AVI file, showing the progress on stderr. The clip's frame rate is\n"
    "the one measured while recording.\n",
    kRecordOptions,
    RunRecord,
};
