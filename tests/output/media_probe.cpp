/*
 * Runs ffprobe and ffmpeg through the shell and turns what they print into fields or pixel bytes,
 * with a failed run giving an empty result.
 */
#include "media_probe.h"

#include <unistd.h>
#include <cstdint>
#include <cstdio>

namespace output_test {
namespace {

std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // Output of a program that ended with an error is dropped, so a partial answer is not taken for
  // a result.
  return pclose(pipe) == 0 ? out : std::string();
}

}  // namespace

bool HasProgram(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::map<std::string, std::string> ProbeVideoStream(const std::string& path) {
  const std::string out =
      Run(std::string(kFfprobe) +
          " -v error -count_frames -select_streams v:0 -show_entries "
          "stream=codec_name,pix_fmt,width,height,nb_read_frames -of default=noprint_wrappers=1 '" +
          path + "'");
  std::map<std::string, std::string> fields;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    const size_t eq = line.find('=');
    // Splits at the first '=', so width=64 stores "64" under "width".
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  return fields;
}

std::vector<uint8_t> DecodeFrameRgb(const std::string& path, int index) {
  // The single quotes carry the backslash past the shell, and it keeps ffmpeg from taking the
  // comma in eq(n\,3) as the start of another filter.
  const std::string out =
      Run(std::string(kFfmpeg) + " -v error -i '" + path + "' -vf 'select=eq(n\\," +
          std::to_string(index) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
  return std::vector<uint8_t>(out.begin(), out.end());
}

}  // namespace output_test
