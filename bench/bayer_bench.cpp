// Cost of the Bayer conversion of a full 1600 x 1200 frame, 8 -> 24 and 16 -> 48 bits, on one
// thread and on the process's frame threads, next to OpenCV's bilinear Bayer-to-BGR conversion of
// the same frames with the same number of threads when OpenCV is there. Before it times, the
// library's conversion is checked against its reference, the plain loops on one thread. After
// the table, each pair is printed as a ratio (our time / OpenCV's time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "frame_threads.h"
#include "imaging/bayer_conversion.h"
#include "ratio_reporter.h"

#ifdef TAVRO_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int32_t kWidth = 1600;
constexpr int32_t kHeight = 1200;

// A raw frame of random samples (below maxSample) and its converted picture, rows padded to
// 4 bytes like the camera's image buffers.
struct Frames {
  Frames(int32_t bytesPerSample, int32_t maxSample)
      : rawStride((kWidth * bytesPerSample + 3) & ~3),
        colourStride((kWidth * 3 * bytesPerSample + 3) & ~3),
        raw(static_cast<size_t>(rawStride) * kHeight),
        colour(static_cast<size_t>(colourStride) * kHeight),
        bytesPerSample(bytesPerSample) {
    std::mt19937 random(1);
    std::uniform_int_distribution<int32_t> level(0, maxSample);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const int32_t sample = level(random);
        uint8_t* p = raw.data() + static_cast<size_t>(y) * rawStride + x * bytesPerSample;
        p[0] = static_cast<uint8_t>(sample);
        if (bytesPerSample == 2) p[1] = static_cast<uint8_t>(sample >> 8);
      }
    }
  }

  int32_t rawStride;
  int32_t colourStride;
  std::vector<uint8_t> raw;
  std::vector<uint8_t> colour;
  int32_t bytesPerSample;
};

Frames& EightBit() {
  static Frames frames(1, 255);
  return frames;
}
Frames& SixteenBit() {
  static Frames frames(2, 1023);
  return frames;
}

void ConvertWithLibrary(benchmark::State& state, Frames& frames) {
  const auto threads = static_cast<int32_t>(state.range(0));
  const auto bytesPerSample = static_cast<uint16_t>(frames.bytesPerSample);
  const imaging::PixelPlane raw{frames.raw.data(), kWidth, kHeight, frames.rawStride,
                                bytesPerSample};
  const imaging::PixelPlane dest{frames.colour.data(), kWidth, kHeight, frames.colourStride,
                                 static_cast<uint16_t>(3 * bytesPerSample)};
  const imaging::BayerConversion settings{3, false, false, 120, 100, 90};
  const auto convert = [&] { imaging::ConvertBayerFrame(dest, raw, settings); };
  const auto fill = [&](uint8_t byte) {
    std::fill(frames.colour.begin(), frames.colour.end(), byte);
  };
  const auto output = [&] { return std::pair(frames.colour.data(), frames.colour.size()); };
  if (!bench::MatchesReference(state, threads, fill, convert, output)) return;
  const bench::FrameThreads timed(threads);
  for (auto _ : state) {
    convert();
    benchmark::DoNotOptimize(frames.colour.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Library(benchmark::State& state, Frames& (*frames)()) {
  ConvertWithLibrary(state, frames());
}
BENCHMARK_CAPTURE(BM_Library, Bayer8To24, EightBit)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Library, Bayer16To48, SixteenBit)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);

#ifdef TAVRO_HAVE_OPENCV
void ConvertWithOpenCv(benchmark::State& state, Frames& frames) {
  const int rawType = frames.bytesPerSample == 1 ? CV_8UC1 : CV_16UC1;
  const int colourType = frames.bytesPerSample == 1 ? CV_8UC3 : CV_16UC3;
  const cv::Mat raw(kHeight, kWidth, rawType, frames.raw.data(), frames.rawStride);
  cv::Mat colour(kHeight, kWidth, colourType, frames.colour.data(), frames.colourStride);
  const bench::OpenCvThreads threads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The layout does not change the cost of either conversion.
    cv::cvtColor(raw, colour, cv::COLOR_BayerGR2BGR);
    benchmark::DoNotOptimize(colour.data);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_OpenCv(benchmark::State& state, Frames& (*frames)()) { ConvertWithOpenCv(state, frames()); }
BENCHMARK_CAPTURE(BM_OpenCv, Bayer8To24, EightBit)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCv, Bayer16To48, SixteenBit)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) { return bench::RunWithRatios(argc, argv); }
