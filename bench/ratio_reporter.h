#pragma once
// Shared main of the benchmarks that time the library next to OpenCV doing the same work. Runs
// named BM_Library.../<case> and BM_OpenCv.../<case> pair up by <case>; after the usual console
// table each pair is printed as "<case>: library / OpenCV time = <ratio>".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef TAVRO_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // With --benchmark_repetitions the median of the repetitions stands for the case.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      const std::string name = run.run_name.str();
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      const bool ours = name.rfind("BM_Library", 0) == 0;
      (ours ? library_ : openCv_)[name.substr(slash + 1)] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    for (const auto& [name, time] : library_) {
      const auto other = openCv_.find(name);
      if (other == openCv_.end() || other->second <= 0) continue;
      std::printf("%s: library / OpenCV time = %.2f\n", name.c_str(), time / other->second);
    }
  }

 private:
  std::map<std::string, double> library_;
  std::map<std::string, double> openCv_;
};

#ifdef TAVRO_HAVE_OPENCV
// OpenCV on this many threads while the object lives (one unless a case says otherwise).
class OpenCvThreads {
 public:
  explicit OpenCvThreads(int threads) { cv::setNumThreads(threads == 1 ? 0 : threads); }
  ~OpenCvThreads() { cv::setNumThreads(0); }
  OpenCvThreads(const OpenCvThreads&) = delete;
  OpenCvThreads& operator=(const OpenCvThreads&) = delete;
};
#endif

// The whole main(): OpenCV on one thread unless a case sets its own count, then the runs and the
// ratios.
inline int RunWithRatios(int argc, char** argv) {
#ifdef TAVRO_HAVE_OPENCV
  cv::setNumThreads(0);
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

}  // namespace bench
