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

#include "camera_session.h"
#include "capture_settings.h"
#include "color_modes.h"
#include "command.h"
#include "interruption.h"
#include "output_target.h"
#include "tavro/platform.h"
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

constexpr int32_t kBmpCode = 0;

constexpr std::array kFormats{
    FileFormat{"bmp", {".bmp"}, kBmpCode},
    FileFormat{"raw", {".raw"}, 1},
    FileFormat{"jpg", {".jpg", ".jpeg"}, 2},
    FileFormat{"jpg70", {}, 3},
    FileFormat{"jpg20", {}, 4},
    FileFormat{"png", {".png"}, 5},
    FileFormat{"tif", {".tif", ".tiff"}, 6},
};

std::string Lowered(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

const FileFormat* FormatByName(std::string_view name) {
  for (const FileFormat& format : kFormats) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

const FileFormat* FormatByExtension(const std::string& file) {
  std::string extension = std::filesystem::path(file).extension().string();
  extension = Lowered(extension);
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
    if (const FileFormat* format = FormatByName(Lowered(*name))) return *format;
    throw UsageError("unknown format '" + *name + "' (bmp, raw, jpg, jpg70, jpg20, png, tif)");
  }
  if (file == "-") return *FormatByName("png");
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

// Throws the failure of writing file, with the library's codes and, when the system tells one,
// why the file cannot be written there.
void CheckWritten(const CameraSession& camera, bool written, const std::string& operation,
                  const std::string& file) {
  if (written) return;
  const ToolFailure failure =
      CameraFailure(operation, camera.TakeErrors(), "the file could not be written");
  const std::string reason = WhyUnwritable(file);
  if (reason.empty()) throw failure;
  throw ToolFailure(failure.Status(), std::string(failure.what()) + "\n  " + file + ": " + reason);
}

ExitStatus RunSnap(const Arguments& arguments) {
  arguments.ExpectPositional(0, 0, "");
  const std::string output = RequiredOutput(arguments);
  const FileFormat& format = ChosenFormat(arguments, output);
  const OutputTarget target(output);
  const std::optional<ColorMode> requested = ChosenMode(arguments);
  const CaptureSettings settings(arguments);

  const CameraSession camera(arguments);
  const uint32_t handle = camera.Handle();
  const AppliedCaptureSettings applied(settings, camera);
  if (requested) {
    camera.Check(Tavro_SetColorMode(handle, requested->bitsPerPixel) == 1,
                 "setting colour mode " + std::to_string(requested->bitsPerPixel));
  }
  // The frame stays in the camera's own image, which Tavro_SaveImage writes; no copy needed.
  camera.Check(Tavro_SnapShot(handle, nullptr, 0, 1) == 1, "taking a snapshot");
  CheckWritten(camera, Tavro_SaveImage(handle, target.File().c_str(), format.code) == 1,
               "saving " + target.Name(), target.File());
  target.Deliver();
  const std::optional<ColorMode> mode = ColorModeBySignificantBits(Tavro_GetColorMode(handle));
  // With the file on standard output, the summary goes with the messages.
  std::ostream& summary = target.ToStandardOutput() ? std::cerr : std::cout;
  summary << target.Name() << ": " << Tavro_Width(handle) << " x " << Tavro_Height(handle) << ", "
          << (mode ? mode->description : "unknown colour mode") << ", " << format.name << '\n';
  if (format.code == kBmpCode && mode && mode->bitsPerPixel != 24 && mode->bitsPerPixel != 32 &&
      mode->bitsPerPixel != 8) {
    std::cerr << "tavro: warning: common image readers do not open " << mode->bitsPerPixel
              << "-bit BMP files; PNG or TIFF (--format png or tif) keep the same picture\n";
  }
  return ExitStatus::kOk;
}

uint32_t LittleEndian32(const unsigned char* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The frame time an AVI file's header gives, in microseconds; 0 when it cannot be read.
uint32_t MicroSecPerFrame(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char bytes[36] = {};
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return 0;
  return LittleEndian32(bytes + 32);
}

void ShowProgress(const std::string& file, Clock::duration elapsed, int32_t durationMs) {
  const double total = durationMs / 1000.0;
  const double seconds = std::min(std::chrono::duration<double>(elapsed).count(), total);
  std::cerr << "\rrecording " << file << ": " << std::fixed << std::setprecision(1) << seconds
            << " of " << total << " s" << std::flush;
}

// How a recording ended, from the camera's announcement.
struct RecordingEnd {
  uint32_t frames = 0;
  int32_t failure = 0;
};

ExitStatus RunRecord(const Arguments& arguments) {
  arguments.ExpectPositional(0, 0, "");
  const std::string file = RequiredOutput(arguments);
  const std::optional<std::string> ms = arguments.Value("--ms");
  if (!ms) throw UsageError("missing --ms N");
  const int32_t durationMs = ParseInteger(*ms, "duration", 0, std::numeric_limits<int32_t>::max());
  if (!Lowered(file).ends_with(".avi")) {
    std::cerr << "tavro: warning: " << file << " is written as an AVI file; its name does not "
              << "end in .avi\n";
  }
  const CaptureSettings settings(arguments);
  // Caught from here on, so that a signal while the camera opens does not kill the tool either.
  const Interruption interruption;

  const CameraSession camera(arguments);
  const uint32_t handle = camera.Handle();
  const AppliedCaptureSettings applied(settings, camera);
  if (interruption.Arrived()) return interruption.Status();
  CheckWritten(camera, Tavro_Record(handle, file.c_str(), durationMs, 0) == 1,
               "starting to record " + file, file);

  // The camera announces the end of the recording, however it ends, once the file is finished.
  // A code posted meanwhile (a stream that stopped, say) ends the wait as well, and so does a
  // signal, which stops the camera and so the recording. The duration counts from the first
  // frame, so allow generously for the start.
  const Clock::time_point start = Clock::now();
  const auto allowance = milliseconds(durationMs) + kStartAllowance;
  const bool progress = ProgressShown();
  std::optional<RecordingEnd> end;
  bool failed = false, stopping = false;
  while (!end && !failed && Clock::now() - start < allowance) {
    TvMessage message{};
    if (TvGetMessage(&message, camera.Window(), 100) == 1) {
      if (message.message == TAVRO_MSG_RECORD_DONE) {
        end = RecordingEnd{static_cast<uint32_t>(message.wParam),
                           static_cast<int32_t>(message.lParam)};
      } else if (message.message == TAVRO_MSG_ERROR) {
        failed = true;
      }
    }
    if (interruption.Arrived() && !stopping) {
      // The recorder finishes the file and announces it before the stop returns.
      camera.Check(Tavro_StopPreview(handle) == 1, "stopping the camera");
      stopping = true;
    }
    if (progress) ShowProgress(file, Clock::now() - start, durationMs);
  }
  if (progress) std::cerr << '\n';
  // Ends live acquisition, which goes on after the recording; ends a recording still running.
  camera.Check(Tavro_StopPreview(handle) == 1, "stopping the camera");
  const std::vector<int32_t> codes = camera.TakeErrors();
  if (failed || (end && end->failure != 0)) throw CameraFailure("recording " + file, codes);
  if (!end) {
    throw ToolFailure(ExitStatus::kCameraFailed,
                      "recording " + file + " did not end in time; stopped it early");
  }
  const uint32_t microSecPerFrame = MicroSecPerFrame(file);
  std::cout << file << ": " << end->frames << " frames, " << Tavro_Width(handle) << " x "
            << Tavro_Height(handle);
  if (microSecPerFrame != 0) {
    std::cout << ", " << std::fixed << std::setprecision(1) << 1e6 / microSecPerFrame
              << " frames per second";
  }
  std::cout << (stopping ? ", stopped early by a signal" : "") << '\n';
  return stopping ? interruption.Status() : ExitStatus::kOk;
}

constexpr ValueOption kSnapOwnOptions[] = {{"--output", "-o"}, {"--format"}, {"--mode"}};
constexpr auto kSnapOptions = WithCaptureOptions(kSnapOwnOptions);
constexpr ValueOption kRecordOwnOptions[] = {{"--output", "-o"}, {"--ms"}};
constexpr auto kRecordOptions = WithCaptureOptions(kRecordOwnOptions);

const std::string kSnapHelp =
    "Usage: tavro snap -o FILE [--format F] [--mode BITS] [--window X,Y,W,H]\n"
    "                  [--exposure-us N] [--gain N] [--device N]\n\n"
    "Takes one frame and saves it.\n"
    "  -o, --output FILE  the picture file; - writes it to standard output (PNG unless\n"
    "                     --format says otherwise)\n"
    "  --format F         bmp, raw (pixel memory, no header), jpg (quality 100), jpg70,\n"
    "                     jpg20, png or tif, in any case; without it the extension of FILE\n"
    "                     decides (.bmp .raw .jpg .jpeg .png .tif .tiff)\n"
    "  --mode BITS        the colour mode for this frame (not kept): 8 or 16 (grey), 24,\n"
    "                     32, 48 or 64 (colour); common readers do not open BMP files of 16, 48\n"
    "                     or 64 bits, PNG and TIFF files they do\n" +
    std::string(CaptureSettings::kHelp);

const std::string kRecordHelp =
    "Usage: tavro record -o FILE.avi --ms N [--window X,Y,W,H] [--exposure-us N]\n"
    "                    [--gain N] [--device N]\n\n"
    "Records live video for N milliseconds, counted from the first frame, into an\n"
    "uncompressed 24-bit AVI file, showing the progress on stderr when that is a terminal, and\n"
    "prints a summary line. The clip's frame rate is the one measured while recording.\n"
    "Ctrl-C or SIGTERM stops the recording early: the file is finished with the frames so far\n"
    "and the exit code is 130 or 143. A file cut short otherwise (the process killed) still\n"
    "plays up to its last second.\n" +
    std::string(CaptureSettings::kHelp);

}  // namespace

const Command kSnapCommand{
    "snap", "take one picture into a file", kSnapHelp, kSnapOptions, RunSnap,
};

const Command kRecordCommand{
    "record", "record an uncompressed AVI clip", kRecordHelp, kRecordOptions, RunRecord,
};
