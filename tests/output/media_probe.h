#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Real readers of media files, run as separate programs.
namespace output_test {

inline constexpr const char* kFfprobe = "/usr/bin/ffprobe";
inline constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";

bool HasProgram(const std::string& path);
// The fields ffprobe reports for the first video stream (key -> value), frames counted by
// decoding; empty when ffprobe fails.
std::map<std::string, std::string> ProbeVideoStream(const std::string& path);
// Frame `index` of the file decoded by ffmpeg into rows of red, green, blue from the top; empty
// when ffmpeg fails.
std::vector<uint8_t> DecodeFrameRgb(const std::string& path, int index);

}  // namespace output_test
