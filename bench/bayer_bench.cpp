// Cost of the Bayer conversion of a full 1600 x 1200 frame, 8 -> 24 and 16 -> 48 bits, next to
// OpenCV's bilinear Bayer-to-BGR conversion of the same frames on one thread when OpenCV is there.
// After the table, each pair is printed as a ratio (our time / OpenCV's time).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "imaging/bayer_conversion.h"

#ifdef TAVRO_HAVE_OPENCV
#include <opencv2/core.hpp>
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
  const auto bytesPerSample = static_cast<uint16_t>(frames.bytesPerSample);
  const imaging::PixelPlane raw{frames.raw.data(), kWidth, kHeight, frames.rawStride,
                                bytesPerSample};
  const imaging::PixelPlane dest{frames.colour.data(), kWidth, kHeight, frames.colourStride,
                                 static_cast<uint16_t>(3 * bytesPerSample)};
  const imaging::BayerConversion settings{3, false, false, 120, 100, 90};
  for (auto _ : state) {
    imaging::ConvertBayerFrame(dest, raw, settings);
    benchmark::DoNotOptimize(frames.colour.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Library_8To24(benchmark::State& state) { ConvertWithLibrary(state, EightBit()); }
void BM_Library_16To48(benchmark::State& state) { ConvertWithLibrary(state, SixteenBit()); }
BENCHMARK(BM_Library_8To24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Library_16To48)->Unit(benchmark::kMillisecond);

#ifdef TAVRO_HAVE_OPENCV
void ConvertWithOpenCv(benchmark::State& state, Frames& frames) {
  const int rawType = frames.bytesPerSample == 1 ? CV_8UC1 : CV_16UC1;
  const int colourType = frames.bytesPerSample == 1 ? CV_8UC3 : CV_16UC3;
  const cv::Mat raw(kHeight, kWidth, rawType, frames.raw.data(), frames.rawStride);
  cv::Mat colour(kHeight, kWidth, colourType, frames.colour.data(), frames.colourStride);
  for (auto _ : state) {
    // The layout does not change the cost of either conversion.
    cv::cvtColor(raw, colour, cv::COLOR_BayerGR2BGR);
    benchmark::DoNotOptimize(colour.data);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_OpenCv_8To24(benchmark::State& state) { ConvertWithOpenCv(state, EightBit()); }
void BM_OpenCv_16To48(benchmark::State& state) { ConvertWithOpenCv(state, SixteenBit()); }
BENCHMARK(BM_OpenCv_8To24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCv_16To48)->Unit(benchmark::kMillisecond);
#endif

// The console table as usual, keeping each run's time per iteration to print the ratios after.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    for (const char* conversion : {"8To24", "16To48"}) {
      const auto ours = times_.find(std::string("BM_Library_") + conversion);
      const auto theirs = times_.find(std::string("BM_OpenCv_") + conversion);
      if (ours == times_.end() || theirs == times_.end() || theirs->second <= 0) continue;
      std::printf("Bayer %s: library / OpenCV time = %.2f\n", conversion,
                  ours->second / theirs->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef TAVRO_HAVE_OPENCV
  cv::setNumThreads(0);  // one thread, as the library converts
#else
  std::printf("OpenCV not found: library timings only\n");
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
