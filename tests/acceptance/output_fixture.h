#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "acquisition_fixture.h"
#include "output/file_readers.h"
#include "output/media_probe.h"
#include "support/isolation.h"

namespace output_acceptance {

using acquisition_test::kHeight;
using acquisition_test::kWidth;

inline std::string TempPath(const std::string& name) {
  return tavro::test::ProcessTempDir() + "/" + name;
}

// A file of the running test's own, named after it, in the process's temporary folder.
inline std::string TestFilePath(const std::string& suffix) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name() + suffix;
  std::replace(name.begin(), name.end(), '/', '_');
  return TempPath(name);
}

// Bytes of one recorded frame: kHeight rows of 3 x kWidth bytes, padded to 4.
constexpr uint32_t kAviFrameBytes = acquisition_test::FrameBytes(3);
constexpr uint32_t kAviChunkBytes = 8 + kAviFrameBytes;
constexpr uint32_t kAviHeaderBytes = 232;  // "RIFF" to "movi"

// Waits generously until the file at path holds the header and at least frames frame chunks.
inline bool WaitForFrames(const std::string& path, uint32_t frames) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size >= kAviHeaderBytes + uint64_t{frames} * kAviChunkBytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Waits generously for the announcement that a recording of the camera whose application window
// is appWindow has ended, its file finished and closed; the announcement goes into done when
// given. An error code posted before it fails the test.
inline bool WaitForRecordingDone(HWND appWindow, TvMessage* done = nullptr) {
  TvMessage message{};
  while (TvGetMessage(&message, appWindow, 30000) == 1) {
    if (message.message == TAVRO_MSG_RECORD_DONE) {
      if (done != nullptr) *done = message;
      return true;
    }
    ADD_FAILURE() << "message " << std::hex << message.message << std::dec << " with "
                  << message.lParam << " before the recording ended";
  }
  return false;
}

// The frames of a complete AVI file of kWidth x kHeight frames, after checking that its sizes,
// header counts and index agree with its length, and that ffprobe reads it as 24-bit
// uncompressed video with as many frames as the index lists. -1 (with a failure) otherwise.
inline int64_t CompleteAviFrames(const std::string& path) {
  const std::vector<uint8_t> file = output_test::ReadBytes(path);
  if (file.size() < kAviHeaderBytes + 8) {
    ADD_FAILURE() << path << ": " << file.size() << " bytes";
    return -1;
  }
  const uint32_t n = output_test::U32At(file, 48);  // dwTotalFrames
  const size_t index = kAviHeaderBytes + size_t{n} * kAviChunkBytes;
  if (file.size() != index + 8 + 16 * size_t{n}) {
    ADD_FAILURE() << path << ": " << file.size() << " bytes for " << n << " frames";
    return -1;
  }
  EXPECT_EQ(output_test::U32At(file, 4), file.size() - 8);
  EXPECT_EQ(output_test::U32At(file, 140), n);  // dwLength
  EXPECT_EQ(output_test::U32At(file, 224), 4 + n * kAviChunkBytes);
  EXPECT_EQ(std::string(file.begin() + index, file.begin() + index + 4), "idx1");
  EXPECT_EQ(output_test::U32At(file, index + 4), 16 * n);
  for (uint32_t k = 0; k < n; ++k) {
    EXPECT_EQ(output_test::U32At(file, index + 8 + 16 * k + 8), 4 + k * kAviChunkBytes) << k;
  }
  // scripts/setup installs it.
  EXPECT_TRUE(output_test::HasProgram(output_test::kFfprobe));
  auto stream = output_test::ProbeVideoStream(path);
  EXPECT_EQ(stream["codec_name"], "rawvideo");
  EXPECT_EQ(stream["pix_fmt"], "bgr24");
  EXPECT_EQ(stream["width"], std::to_string(kWidth));
  EXPECT_EQ(stream["height"], std::to_string(kHeight));
  EXPECT_EQ(stream["nb_read_frames"], std::to_string(n));
  return n;
}

}  // namespace output_acceptance
