// Cost of each picture filter on a full 1600 x 1200 picture of 24 and 48 bits, next to the
// closest OpenCV operation on one thread when OpenCV is there: brightness against a saturating
// scale (convertScaleAbs, convertTo for 16 bits), contrast and gamma against a table (LUT, 8 bits
// only), sharpness against a 4 x 4 box blur plus weighted sum, hue and saturation against a round
// trip through HSV (8 bits only). Each runs on one thread and on the process's frame threads,
// OpenCV with the same number; before it times, each filter's output is checked against its
// reference, the plain loops on one thread. After the table each pair is printed as a ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "frame_threads.h"
#include "imaging/filters/brightness.h"
#include "imaging/filters/contrast.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gamma.h"
#include "imaging/filters/gray_gain_offset.h"
#include "imaging/filters/hue_saturation.h"
#include "imaging/filters/sharpness.h"
#include "ratio_reporter.h"

#ifdef TAVRO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int32_t kWidth = 1600;
constexpr int32_t kHeight = 1200;

// A picture of random samples below maxSample with rows padded to 4 bytes, and a second buffer
// of the same format for the kernels that read a copy.
struct Picture {
  Picture(int32_t channels, int32_t bytesPerSample, int32_t maxSample)
      : bytesPerPixel(static_cast<uint16_t>(channels * bytesPerSample)),
        stride((kWidth * bytesPerPixel + 3) & ~3),
        pixels(static_cast<size_t>(stride) * kHeight),
        copy(pixels.size()) {
    std::mt19937 random(1);
    std::uniform_int_distribution<int32_t> level(0, maxSample);
    for (int32_t y = 0; y < kHeight; ++y) {
      uint8_t* row = pixels.data() + static_cast<size_t>(y) * stride;
      for (int32_t i = 0; i < kWidth * channels; ++i) {
        const int32_t sample = level(random);
        row[i * bytesPerSample] = static_cast<uint8_t>(sample);
        if (bytesPerSample == 2) row[i * bytesPerSample + 1] = static_cast<uint8_t>(sample >> 8);
      }
    }
    copy = pixels;
  }

  uint16_t bytesPerPixel;
  int32_t stride;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> copy;
};

Picture& Colour24() {
  static Picture picture(3, 1, 255);
  return picture;
}
Picture& Colour48() {
  static Picture picture(3, 2, 1023);
  return picture;
}
Picture& Grey8() {
  static Picture picture(1, 1, 255);
  return picture;
}

// Runs a kernel over the whole picture as the pipeline does: in place, or from the copy for
// sharpness. Repeated runs change the picture, which does not change the cost per run; the check
// against the reference starts from the picture as made and leaves it so.
template <typename Block>
void RunKernel(benchmark::State& state, imaging::RasterKernel kernel, Picture& picture, Block block,
               bool fromCopy) {
  const auto threads = static_cast<int32_t>(state.range(0));
  Block* pointer = &block;
  imaging::HueSaturationTables tables;
  const RECT rect{0, 0, kWidth, kHeight};
  const uint8_t* source = fromCopy ? picture.copy.data() : picture.pixels.data();
  const auto run = [&] {
    kernel(picture.pixels.data(), source, &rect, 0, 0, picture.bytesPerPixel, picture.bytesPerPixel,
           picture.stride, picture.stride, &pointer, &tables);
  };
  const std::vector<uint8_t> made = picture.pixels;
  // Every kernel starts from the picture as made: in place it is the input, and sharpness,
  // which reads the copy, leaves the picture's border rows and columns as they are.
  const auto prepare = [&](uint8_t) { picture.pixels = made; };
  const auto output = [&] { return std::pair(picture.pixels.data(), picture.pixels.size()); };
  const bool matches = bench::MatchesReference(state, threads, prepare, run, output);
  picture.pixels = made;
  if (!matches) return;
  const bench::FrameThreads timed(threads);
  for (auto _ : state) {
    run();
    benchmark::DoNotOptimize(picture.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Library(benchmark::State& state, imaging::RasterKernel kernel, Picture* picture,
                int32_t value) {
  RunKernel(state, kernel, *picture, imaging::ValueBlock{value, 10}, false);
}
void BM_LibrarySharpen(benchmark::State& state, imaging::RasterKernel kernel, Picture* picture) {
  RunKernel(state, kernel, *picture, imaging::ValueBlock{15, 10}, true);
}
void BM_LibraryHue(benchmark::State& state, imaging::RasterKernel kernel, Picture* picture) {
  RunKernel(state, kernel, *picture, imaging::HueSaturationBlock{120, 0, 60, 10}, false);
}
void BM_LibraryGrayGain(benchmark::State& state, Picture* picture) {
  RunKernel(state, GrayGainOffset8, *picture,
            imaging::GrayBlock{3, {120, 128, 128, 140}, {0, 0, 0, 4}, 8}, false);
}

BENCHMARK_CAPTURE(BM_Library, Brightness24, BrightnessRgb24, &Colour24(), 40)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Library, Brightness48, BrightnessRgb48, &Colour48(), 40)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Library, Contrast24, ContrastRgb24, &Colour24(), 50)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Library, Contrast48, ContrastRgb48, &Colour48(), 50)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Library, Gamma24, GammaRgb24, &Colour24(), 70)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Library, Gamma48, GammaRgb48, &Colour48(), 70)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibrarySharpen, Sharpen24, SharpenRgb24, &Colour24())
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibrarySharpen, Sharpen48, SharpenRgb48, &Colour48())
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryHue, HueSaturation24, HueSaturationRgb24, &Colour24())
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryHue, HueSaturation48, HueSaturationRgb48, &Colour48())
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryGrayGain, GrayGainOffset8, &Grey8())
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);

#ifdef TAVRO_HAVE_OPENCV
cv::Mat MatOf(Picture& picture, std::vector<uint8_t>& pixels, int type) {
  return cv::Mat(kHeight, kWidth, type, pixels.data(), picture.stride);
}

int TypeOf(const Picture& picture) {
  return picture.bytesPerPixel == 1 ? CV_8UC1 : (picture.bytesPerPixel == 3 ? CV_8UC3 : CV_16UC3);
}

template <typename Operation>
void RunOpenCv(benchmark::State& state, Picture& picture, Operation operation) {
  cv::Mat image = MatOf(picture, picture.pixels, TypeOf(picture));
  cv::Mat copy = MatOf(picture, picture.copy, TypeOf(picture));
  const bench::OpenCvThreads threads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    operation(image, copy);
    benchmark::DoNotOptimize(image.data);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_OpenCvScale(benchmark::State& state, Picture* picture) {
  RunOpenCv(state, *picture, [](cv::Mat& image, const cv::Mat&) {
    if (image.depth() == CV_8U) {
      cv::convertScaleAbs(image, image, 1.6);
    } else {
      image.convertTo(image, -1, 1.6);
    }
  });
}

void BM_OpenCvLut(benchmark::State& state, Picture* picture) {
  cv::Mat table(1, 256, CV_8U);
  for (int i = 0; i < 256; ++i) table.at<uint8_t>(i) = static_cast<uint8_t>(255 - i);
  RunOpenCv(state, *picture,
            [&table](cv::Mat& image, const cv::Mat&) { cv::LUT(image, table, image); });
}

void BM_OpenCvSharpen(benchmark::State& state, Picture* picture) {
  cv::Mat mean;
  RunOpenCv(state, *picture, [&mean](cv::Mat& image, const cv::Mat& copy) {
    cv::blur(copy, mean, cv::Size(4, 4));
    cv::addWeighted(copy, 2.5, mean, -1.5, 0.0, image);
  });
}

void BM_OpenCvHsv(benchmark::State& state, Picture* picture) {
  cv::Mat hsv;
  RunOpenCv(state, *picture, [&hsv](cv::Mat& image, const cv::Mat&) {
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
    cv::cvtColor(hsv, image, cv::COLOR_HSV2BGR);
  });
}

BENCHMARK_CAPTURE(BM_OpenCvScale, Brightness24, &Colour24())
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCvScale, Brightness48, &Colour48())
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCvLut, Contrast24, &Colour24())
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCvLut, Gamma24, &Colour24())
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCvSharpen, Sharpen24, &Colour24())
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCvSharpen, Sharpen48, &Colour48())
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCvHsv, HueSaturation24, &Colour24())
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCvScale, GrayGainOffset8, &Grey8())
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) { return bench::RunWithRatios(argc, argv); }
