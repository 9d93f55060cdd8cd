// Cost of the whole frame processing (ProcessFrame) on a 1600 x 1200 raw frame in colour modes 24
// and 48: with every filter neutral (the Bayer conversion alone) and with hue, saturation, gamma,
// contrast, sharpness and brightness on. Next to it, OpenCV on one thread doing the closest work:
// the demosaic alone, and the demosaic followed by an HSV round trip, two table lookups, a 4 x 4
// box blur with a weighted sum and a saturating scale (OpenCV's HSV and table lookups do not take
// 16-bit pictures: there two saturating scales stand for gamma and contrast, and the hue step is
// left out). Both run on one thread and on the process's frame threads (OpenCV with the same
// number); before it times, the library's result is checked against its reference (the plain loops
// on one thread). After the table each pair is printed as a ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>

#include "camera/frame_pipeline.h"
#include "frame_threads.h"
#include "imaging/dib_image.h"
#include "ratio_reporter.h"

#ifdef TAVRO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// Random raw samples below the sample maximum, rows at the image stride.
void FillRandom(CDibImage& raw) {
  std::mt19937 random(1);
  const bool sixteenBit = raw.BytesPerPixel() == 2;
  std::uniform_int_distribution<int32_t> level(0, sixteenBit ? 1023 : 255);
  for (int y = 0; y < raw.Height(); ++y) {
    uint8_t* row = raw.Bits() + static_cast<std::ptrdiff_t>(y) * raw.Stride();
    for (int x = 0; x < raw.Width(); ++x) {
      const int32_t sample = level(random);
      if (sixteenBit) {
        row[2 * x] = static_cast<uint8_t>(sample);
        row[2 * x + 1] = static_cast<uint8_t>(sample >> 8);
      } else {
        row[x] = static_cast<uint8_t>(sample);
      }
    }
  }
}

// A camera's frame pipeline without driver (automatic exposure off) whose buffers are sized for
// colour mode 24 or 48, as the preparation sizes them, holding a random raw frame.
class PipelineCamera {
 public:
  explicit PipelineCamera(int bitsPerPixel) {
    format.SetColorMode(bitsPerPixel == 48 ? 48 : 24);
    pipeline.CreateImages();
    pipeline.SizeImagesForMode(kWidth, kHeight);
    if (CDibImage* raw = pipeline.RawImageForMode(); raw != nullptr) FillRandom(*raw);
    FILTERBLOCK& filter = pipeline.Filter();
    filter = {};
    filter.nBayerGainRed = filter.nBayerGainGreen = filter.nBayerGainBlue = 100;
    filter.nGamma = 100;
    filter.nBayerMode = 3;
  }

  void FiltersOn() {
    FILTERBLOCK& filter = pipeline.Filter();
    filter.nHue = 40;
    filter.nSaturation = 60;
    filter.nGamma = 80;
    filter.nContrast = 15;
    filter.nSharpness = 12;
    filter.nBrightness = 20;
  }

  camera::ErrorReporter errors;
  camera::CameraDevice device{errors};
  camera::VideoFormat format{errors};
  camera::FramePipeline pipeline{device, format, errors};
};

void BM_LibraryProcessFrame(benchmark::State& state, int bitsPerPixel, bool filters) {
  const auto threads = static_cast<int32_t>(state.range(0));
  PipelineCamera pipeline(bitsPerPixel);
  CDibImage* result = pipeline.pipeline.ImageForMode();
  if (result->Bits() == nullptr) {
    state.SkipWithError("no image buffers");
    return;
  }
  if (filters) pipeline.FiltersOn();
  const auto fill = [&](uint8_t byte) { std::fill_n(result->Bits(), result->PixelBytes(), byte); };
  const auto process = [&] { pipeline.pipeline.ProcessFrame(); };
  const auto output = [&] {
    return std::pair(result->Bits(), static_cast<size_t>(result->PixelBytes()));
  };
  if (!bench::MatchesReference(state, threads, fill, process, output)) return;
  const bench::FrameThreads timed(threads);
  for (auto _ : state) {
    process();
    benchmark::DoNotOptimize(result->Bits());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK_CAPTURE(BM_LibraryProcessFrame, Neutral24, 24, false)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryProcessFrame, Neutral48, 48, false)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryProcessFrame, Filtered24, 24, true)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryProcessFrame, Filtered48, 48, true)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);

#ifdef TAVRO_HAVE_OPENCV
void BM_OpenCvProcessFrame(benchmark::State& state, int bitsPerPixel, bool filters) {
  const bool sixteenBit = bitsPerPixel == 48;
  CDibImage raw;
  raw.Create(kWidth, kHeight, sixteenBit ? 16 : 8);
  FillRandom(raw);
  const cv::Mat bayer(kHeight, kWidth, sixteenBit ? CV_16UC1 : CV_8UC1, raw.Bits(), raw.Stride());
  cv::Mat picture, copy, hsv, mean;
  cv::Mat table(1, 256, CV_8U);
  for (int i = 0; i < 256; ++i) table.at<uint8_t>(i) = static_cast<uint8_t>(255 - i);
  const bench::OpenCvThreads threads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    cv::cvtColor(bayer, picture, cv::COLOR_BayerGR2BGR);
    if (filters && !sixteenBit) {
      cv::cvtColor(picture, hsv, cv::COLOR_BGR2HSV);
      cv::cvtColor(hsv, picture, cv::COLOR_HSV2BGR);
      cv::LUT(picture, table, picture);
      cv::LUT(picture, table, picture);
    } else if (filters) {
      picture.convertTo(picture, -1, 0.9);
      picture.convertTo(picture, -1, 1.1);
    }
    if (filters) {
      picture.copyTo(copy);
      cv::blur(copy, mean, cv::Size(4, 4));
      cv::addWeighted(copy, 2.2, mean, -1.2, 0.0, picture);
      picture.convertTo(picture, -1, 1.6);
    }
    benchmark::DoNotOptimize(picture.data);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK_CAPTURE(BM_OpenCvProcessFrame, Neutral24, 24, false)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCvProcessFrame, Neutral48, 48, false)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCvProcessFrame, Filtered24, 24, true)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCvProcessFrame, Filtered48, 48, true)
    ->ArgName("threads")
    ->ArgsProduct({bench::ThreadCounts()})
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) { return bench::RunWithRatios(argc, argv); }
