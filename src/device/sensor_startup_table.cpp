#include "device/sensor_startup_table.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace device {
namespace {

constexpr std::size_t kStartupWrites = 685;

// The frame timing program, registers 384..392 then 400..407. Its first end word carries 1252,
// the frame's line count and so the largest exposure value.
constexpr std::array<int32_t, 9> kFrameProgramA = {0x01C001, 0x220001, 0x260001, 0x07D002, 0x046003,
                                                   0x061030, 0x046031, 0x0004E4, 0x3E04E4};
constexpr std::array<int32_t, 8> kFrameProgramB = {0x0D5001, 0x220001, 0x260001, 0x130002,
                                                   0x16F009, 0x13000A, 0x0951FF, 0x3E01FF};

// The first line timing program, registers 512..539, up to (not including) its end word.
constexpr std::array<int32_t, 27> kFirstLineRun = {
    0x03200A, 0x07202D, 0x15002F, 0x012030, 0x334031, 0x236032, 0x126033, 0x028034, 0x060046,
    0x02A058, 0x07C060, 0x162069, 0x06406A, 0x02007C, 0x16608D, 0x06808E, 0x12209F, 0x0240A0,
    0x06A0B2, 0x1500FE, 0x0120FF, 0x076100, 0x030104, 0x070118, 0x07411C, 0x13C1DE, 0x03A1DF};

// A line program word: the signal pattern in bits 12..21, the clock count in bits 0..11.
constexpr int32_t kCountMask = 0xFFF;
constexpr int32_t kLineEndPattern = 0x3FE000;

struct LineRun {
  uint16_t first;
  uint16_t last;  // holds the end word
  int32_t endCount;
};

// Registers 512..969: ten runs, each closed by an end word with the run's clock count.
constexpr std::array<LineRun, 10> kLineRuns = {{{512, 539, 480},
                                                {540, 581, 1920},
                                                {582, 608, 1920},
                                                {609, 636, 1920},
                                                {637, 660, 1920},
                                                {661, 724, 1680},
                                                {725, 815, 2352},
                                                {816, 878, 2352},
                                                {879, 942, 2352},
                                                {943, 969, 480}}};

class TableBuilder {
 public:
  constexpr void Put(int address, int32_t value) {
    writes_[size_++] = {static_cast<uint16_t>(address), value};
  }
  constexpr void Values(int first, std::initializer_list<int32_t> values) {
    for (int32_t v : values) Put(first++, v);
  }
  template <std::size_t N>
  constexpr void Values(int first, const std::array<int32_t, N>& values) {
    for (int32_t v : values) Put(first++, v);
  }
  constexpr void Fill(int first, int last, int32_t value) {
    for (int a = first; a <= last; ++a) Put(a, value);
  }

  // The later runs drive the same signals as the first one, in its order, with their clock
  // counts spread evenly over the run's line length so that they rise up to the end word.
  constexpr void LineProgram(const LineRun& run, bool first) {
    const int words = run.last - run.first;  // not counting the end word
    for (int j = 0; j < words; ++j) {
      if (first) {
        Put(run.first + j, kFirstLineRun[j]);
      } else {
        const int32_t pattern = kFirstLineRun[j % kFirstLineRun.size()] & ~kCountMask;
        Put(run.first + j, pattern | ((j + 1) * run.endCount / (words + 1)));
      }
    }
    Put(run.last, kLineEndPattern | run.endCount);
  }

  constexpr std::size_t Size() const { return size_; }
  constexpr const std::array<SensorRegisterWrite, kStartupWrites>& Writes() const {
    return writes_;
  }

 private:
  std::array<SensorRegisterWrite, kStartupWrites> writes_{};
  std::size_t size_ = 0;
};

constexpr TableBuilder BuildStartupTable() {
  TableBuilder t;
  t.Values(35, {63, 7, 56, 39, 55, 6, 63, 1, 0, 39, 5, 2});
  t.Values(384, kFrameProgramA);
  t.Values(400, kFrameProgramB);
  for (const LineRun& run : kLineRuns) t.LineProgram(run, run.first == kLineRuns[0].first);
  t.Values(1, {8, 3, 0, 0, 0, 0, 8});
  t.Fill(8, 15, 0);
  t.Values(33, {0, 1});
  t.Values(47, {9, 0, 6});
  t.Fill(50, 53, 0);
  t.Put(54, 1);
  t.Fill(55, 62, 0);
  t.Fill(64, 139, 0);
  t.Values(140, {59, 2, 0, 55, 3, 2, 43, 9, 0, 39, 10, 2, 1, 0, 0, 2, 0, 1, 3, 0, 0, 4, 0, 0});
  t.Values(158, {36, 1});  // exposure value 100
  t.Fill(76, 123, 0);
  t.Fill(16, 23, 0);
  t.Values(24, {10, 0, 0, 0, 31, 0, 0});
  return t;
}

constexpr TableBuilder kStartupTable = BuildStartupTable();
static_assert(kStartupTable.Size() == kStartupWrites);

}  // namespace

std::span<const SensorRegisterWrite> SensorStartupTable() { return kStartupTable.Writes(); }

}  // namespace device
