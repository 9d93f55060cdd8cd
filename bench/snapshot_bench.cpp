// The snapshot road in capture mode at full frame (1600 x 1200) in colour modes 8, 24 and 48:
// Tavro_SnapShot from the shot request to the picture in the caller's buffer, the simulated
// camera making frames as fast as it can. Next to it, when OpenCV is there, the same work done
// plainly: the raw frame copied out of the transfer buffer, OpenCV's demosaic (none in mode 8)
// and the copy into the caller's buffer. Before it times, each mode checks that the snapshot is
// the picture the preview delivers of the same still scene. The library takes its thread count
// from TAVRO_THREADS and OpenCV runs on one thread: run with TAVRO_THREADS=1 for the
// single-threaded comparison. After the table each pair is printed as a ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "isolated_settings.h"
#include "platform/camsim/camsim_control.h"
#include "ratio_reporter.h"
#include "tavro/tavro518qx.h"

#ifdef TAVRO_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

size_t PictureBytes(int32_t bits) { return size_t{kHeight} * ((kWidth * bits / 8 + 3) & ~3); }

// A camera on the simulator's still chart, full frame in the colour mode, no preview window.
class ChartCamera {
 public:
  explicit ChartCamera(int32_t bits) {
    tv::camsim::Config config;
    config.rate = tv::camsim::Rate::kMax;
    config.scene = tv::camsim::Scene::StillBars();
    tv::camsim::Configure(config);
    appWindow_ = TvCreateMessageWindow();
    frameWindow_ = TvCreateMessageWindow();
    handle_ = Tavro_Initialize(appWindow_);
    ready_ = Tavro_SetCaptureWindowEx(handle_, kWidth, 0, kWidth, kHeight, 0, kHeight) == 1 &&
             Tavro_SetColorMode(handle_, bits) == 1 &&
             Tavro_SetPreviewWindow(handle_, nullptr, 0, 0, 0, 0) == 1;
  }
  ~ChartCamera() {
    Tavro_Release(handle_);
    TvDestroyWindow(frameWindow_);
    TvDestroyWindow(appWindow_);
  }
  ChartCamera(const ChartCamera&) = delete;
  ChartCamera& operator=(const ChartCamera&) = delete;

  bool Ready() const { return ready_; }
  uint32_t Handle() const { return handle_; }

  // The first frame a preview delivers, into picture; the preview is stopped again.
  bool PreviewFrame(std::vector<uint8_t>& picture) {
    if (Tavro_CallBackPreview(handle_, frameWindow_, picture.data(),
                              static_cast<int32_t>(picture.size()), 1) != 1) {
      return false;
    }
    TvMessage message{};
    const bool delivered = TvGetMessage(&message, frameWindow_, 20000) == 1 && message.wParam != 0;
    Tavro_StopPreview(handle_);
    // Nothing writes the picture any more: the frame target went with the stop.
    return delivered;
  }

 private:
  HWND appWindow_ = nullptr;
  HWND frameWindow_ = nullptr;
  uint32_t handle_ = 0;
  bool ready_ = false;
};

void BM_LibrarySnapshot(benchmark::State& state, int32_t bits) {
  ChartCamera camera(bits);
  std::vector<uint8_t> preview(PictureBytes(bits)), picture(PictureBytes(bits));
  const auto size = static_cast<int32_t>(picture.size());
  if (!camera.Ready() || !camera.PreviewFrame(preview) || Tavro_Capture(camera.Handle()) != 1 ||
      Tavro_SnapShot(camera.Handle(), picture.data(), size, 1) != 1) {
    state.SkipWithError("the camera did not deliver");
    return;
  }
  if (picture != preview) {
    state.SkipWithError("the snapshot is not the preview's picture");
    return;
  }
  for (auto _ : state) {
    if (Tavro_SnapShot(camera.Handle(), picture.data(), size, 1) != 1) {
      state.SkipWithError("snapshot failed");
      break;
    }
    benchmark::DoNotOptimize(picture.data());
  }
  Tavro_StopPreview(camera.Handle());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * picture.size()));
}

BENCHMARK_CAPTURE(BM_LibrarySnapshot, Snapshot8, 8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibrarySnapshot, Snapshot24, 24)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibrarySnapshot, Snapshot48, 48)->UseRealTime()->Unit(benchmark::kMillisecond);

#ifdef TAVRO_HAVE_OPENCV
// A transfer buffer of random samples, the raw image it is copied into, the demosaiced picture
// and the caller's buffer: the two copies and the demosaic of the road, done plainly.
void BM_OpenCvSnapshot(benchmark::State& state, int32_t bits) {
  const bool sixteenBit = bits == 48;
  const int rawType = sixteenBit ? CV_16UC1 : CV_8UC1;
  cv::Mat transfer(kHeight, kWidth, rawType), raw(kHeight, kWidth, rawType), picture;
  cv::randu(transfer, 0, sixteenBit ? 1024 : 256);
  std::vector<uint8_t> caller(PictureBytes(bits));
  for (auto _ : state) {
    transfer.copyTo(raw);
    const cv::Mat* result = &raw;
    if (bits != 8) {
      cv::cvtColor(raw, picture, cv::COLOR_BayerGR2BGR);
      result = &picture;
    }
    std::memcpy(caller.data(), result->data, caller.size());
    benchmark::DoNotOptimize(caller.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * caller.size()));
}

BENCHMARK_CAPTURE(BM_OpenCvSnapshot, Snapshot8, 8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCvSnapshot, Snapshot24, 24)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCvSnapshot, Snapshot48, 48)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  const IsolatedSettings settings("tavro-snapshot-bench");
  return bench::RunWithRatios(argc, argv);
}
