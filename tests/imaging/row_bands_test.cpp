/*
 * Tests that splitting a frame's rows among worker threads changes nothing but speed. The first
 * test checks how ForEachRowBand cuts the rows, and the others run kernels and the Bayer
 * conversion with one thread and with five and compare the output bytes. ScopedFrameWorkers
 * installs the pool that the imaging code uses, which is process-wide state, so one scope must end
 * before the next begins. Both runs start from buffers filled with the same seeds, or the
 * comparison would mean nothing.
 */
#include "imaging/row_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "filter_test_image.h"
#include "imaging/bayer_conversion.h"
#include "imaging/filters/brightness.h"
#include "imaging/filters/contrast.h"
#include "imaging/filters/filter_blocks.h"
#include "imaging/filters/gamma.h"
#include "imaging/filters/gray_gain_offset.h"
#include "imaging/filters/hue_saturation.h"
#include "imaging/filters/sharpness.h"
#include "imaging/format_conversions.h"

namespace {

using filter_test::TestImage;

// Puts a pool of the given size in place of the process's for the test's length.
class ScopedFrameWorkers {
 public:
  explicit ScopedFrameWorkers(int32_t threads) : pool_(threads) {
    imaging::SetFrameWorkers(&pool_);
  }
  // The pool is unregistered here, before the member pool_ is destroyed, so the imaging code is
  // not left with a dangling pointer. It resets to null and not to an earlier pool, so an inner
  // scope would also remove the pool of an outer one.
  ~ScopedFrameWorkers() { imaging::SetFrameWorkers(nullptr); }

 private:
  tv::WorkerPool pool_;
};

std::vector<std::pair<int32_t, int32_t>> BandsOf(int32_t rows, int64_t bytesPerRow) {
  std::mutex lock;
  std::vector<std::pair<int32_t, int32_t>> bands;
  imaging::ForEachRowBand(rows, bytesPerRow, [&](int32_t first, int32_t end) {
    // Bands may run on several threads at once, and the vector is shared between them.
    std::lock_guard<std::mutex> guard(lock);
    bands.emplace_back(first, end);
  });
  // Bands finish in no fixed order, so they are sorted by first row before they are compared.
  std::sort(bands.begin(), bands.end());
  return bands;
}

TEST(RowBandsTest, BandsCoverEveryRowOnceAndOnlyWhereTheyPay) {
  ScopedFrameWorkers workers(4);
  struct Case {
    int32_t rows;
    int64_t bytesPerRow;
    size_t expectedBands;
  };
  // The expected counts hold for the pool of four threads above. 40 rows of 4800 bytes are 192,000
  // bytes in all, too little for a second band.
  const Case cases[] = {
      {0, 4800, 0},                                    // nothing to do
      {1, 1 << 20, 1},                                 // one row cannot be split
      {3, 1 << 20, 3},                                 // no more bands than rows
      {1200, 4800, 4 * imaging::kBandsPerThread},      // a full frame: every thread
      {40, 4800, 1},                                   // a small frame stays on one thread
      {2 * imaging::kMinBandBytes / 100 + 1, 100, 2},  // just enough work for two bands
      {1000, 0, 1},                                    // rows without work
  };
  for (const Case& c : cases) {
    const auto bands = BandsOf(c.rows, c.bytesPerRow);
    EXPECT_EQ(bands.size(), c.expectedBands) << c.rows << " rows of " << c.bytesPerRow;
    // Each band must start where the one before it ended and hold at least one row, which rules
    // out gaps and overlaps. With 0 rows the loop does not run and 0 equals c.rows.
    int32_t next = 0;
    for (const auto& [first, end] : bands) {
      EXPECT_EQ(first, next);
      EXPECT_LT(first, end);
      next = end;
    }
    EXPECT_EQ(next, c.rows);
  }
}

// A frame kernel run twice on the same input, on one thread and on five; the outputs must agree
// byte for byte, padding and untouched channels included.
struct KernelCase {
  const char* name;
  imaging::RasterKernel kernel;
  int32_t destBpp;
  int32_t sourceBpp;
  bool inPlace;
  void* block;
};

TestImage RunOn(const KernelCase& c, int32_t threads, int32_t width, int32_t height) {
  ScopedFrameWorkers workers(threads);
  TestImage source(width, height, c.sourceBpp);
  source.FillRandom(7);
  TestImage dest(width, height, c.destBpp);
  // Bytes the kernel does not write keep this fill, so stray writes to padding or to a spare
  // channel make the outputs differ. The fill must be the same in both runs.
  dest.FillRandom(8);
  // In place, the destination takes over the source's contents and shape, so both pixel sizes in
  // the case must be equal.
  if (c.inPlace) dest = source;
  void* param1 = c.block;
  // The tables are new for each run, so nothing computed in the run with one thread can carry over
  // to the run with five.
  imaging::HueSaturationTables tables;
  const RECT rect = source.Whole();
  c.kernel(dest.Bits(), c.inPlace ? dest.Bits() : source.Bits(), &rect, 0, 0, dest.BytesPerPixel(),
           source.BytesPerPixel(), dest.Stride(), source.Stride(), &param1, &tables);
  return dest;
}

TEST(RowBandsTest, KernelsGiveTheSameOutputOnOneThreadAndOnSeveral) {
  imaging::ValueBlock gamma{70, 10}, contrast{-40, 10}, brightness{30, 10}, sharpness{15, 10};
  imaging::HueSaturationBlock hue{100, 0, 40, 10};
  imaging::GrayBlock gray{2, {120, 128, 140, 90}, {3, 0, -5, 9}, 10};
  // The last field is the sample depth, so the one-byte kernel needs a block of its own with 8.
  imaging::GrayBlock gray8{1, {120, 128, 140, 90}, {3, 0, -5, 9}, 8};
  const KernelCase cases[] = {
      {"GammaRgb24", GammaRgb24, 3, 3, true, &gamma},
      {"ContrastRgb48", ContrastRgb48, 6, 6, true, &contrast},
      {"Brightness8", Brightness8, 1, 1, true, &brightness},
      {"HueSaturationRgb24", HueSaturationRgb24, 4, 4, true, &hue},
      {"SharpenRgb24", SharpenRgb24, 3, 3, false, &sharpness},
      {"Sharpen16", Sharpen16, 2, 2, false, &sharpness},
      {"GrayGainOffset8", GrayGainOffset8, 1, 1, true, &gray8},
      {"GrayGainOffset16", GrayGainOffset16, 2, 2, true, &gray},
      {"Rgb48To24Flip", imaging::Rgb48To24Flip, 3, 8, false, nullptr},
      {"FlipRows", imaging::FlipRows, 3, 3, false, nullptr},
      {"RgbToGray8", imaging::RgbToGray8, 1, 4, false, nullptr},
  };
  for (const KernelCase& c : cases) {
    // The first size is odd both ways, so its 311 rows cannot be shared out evenly among the
    // bands.
    for (const auto& [width, height] : {std::pair{1001, 311}, std::pair{640, 480}}) {
      const TestImage one = RunOn(c, 1, width, height);
      const TestImage several = RunOn(c, 5, width, height);
      EXPECT_TRUE(one.SameBytes(several)) << c.name << " " << width << " x " << height;
    }
  }
}

TEST(RowBandsTest, BayerConversionGivesTheSameOutputOnOneThreadAndOnSeveral) {
  for (const uint16_t sampleBytes : {1, 2}) {
    for (const int32_t channels : {3, 4}) {
      std::vector<TestImage> results;
      for (const int32_t threads : {1, 5}) {
        // Declared inside the loop so that the pool is gone before the next pass installs another.
        // If the two overlapped, the old one's destructor would remove the new pool.
        ScopedFrameWorkers workers(threads);
        TestImage raw(1003, 301, sampleBytes);
        if (sampleBytes == 1) {
          raw.FillRandom(3);
        } else {
          // Two-byte samples are kept below 1024, which is the range of ten bits.
          raw.FillRandomWords(3, 1024);
        }
        TestImage colour(1003, 301, channels * sampleBytes);
        // The same seed in both passes keeps bytes that the conversion leaves alone equal, such as
        // row padding.
        colour.FillRandom(4);
        const imaging::PixelPlane dest{colour.Bits(), colour.Width(), colour.Height(),
                                       colour.Stride(), colour.BytesPerPixel()};
        const imaging::PixelPlane source{raw.Bits(), raw.Width(), raw.Height(), raw.Stride(),
                                         raw.BytesPerPixel()};
        imaging::ConvertBayerFrame(dest, source, {1, false, false, 130, 100, 80});
        results.push_back(colour);
      }
      // The results lie in the order of the thread counts: index 0 is one thread and index 1 is
      // five.
      EXPECT_TRUE(results[0].SameBytes(results[1]))
          << "samples of " << sampleBytes << " bytes into " << channels << " channels";
    }
  }
}

}  // namespace
