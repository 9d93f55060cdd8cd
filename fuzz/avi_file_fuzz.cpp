// The AVI writer on fuzzed geometries, size limits, frame counts and row orders: a finished file
// is as long as its RIFF header says and counts the frames it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_file.h"
#include "output/avi_writer.h"

namespace {

// Reads four bytes as a little-endian number: 10 01 00 00 in hex gives 272. The last byte is
// widened to unsigned before its shift, so a set top bit cannot land in a signed int's sign.
uint32_t U32At(const std::vector<uint8_t>& b, std::size_t offset) {
  return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 | uint32_t{b[offset + 3]} << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFile file;
  fuzz::InputBytes input(data, size);
  // The range is -2 to 77, so zero and negative sizes are tried too.
  const int width = static_cast<int>(input.Take(80)) - 2;
  const int height = static_cast<int>(input.Take(80)) - 2;
  // From 232 to 4129256 bytes; the smallest limit equals the shortest file length accepted at the
  // end.
  const uint64_t limit = 232 + 64 * uint64_t{input.Take(255)} * input.Take(255);
  const unsigned frames = input.Take(12);
  const bool bottomUp = input.Take(2) == 1;
  const uint32_t rate = input.Take(255) * 100;

  AviWriter writer(limit);
  if (writer.BeginAviFile(file.Name(), width, height) != 1) return 0;
  std::vector<uint8_t> frame(writer.FrameBytes());
  for (std::size_t i = 0; i < frame.size(); ++i) {
    frame[i] = input.RestSize() > 0 ? input.Rest()[i % input.RestSize()] : 0;
  }
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(writer.FrameBytes()) / height;
  unsigned written = 0;
  for (unsigned f = 0; f < frames && !writer.IsFull(); ++f) {
    // Both orders describe the same memory. With 3 rows of 8 bytes, bottom-up starts at offset 16
    // and steps by -8.
    const AviFrameRows rows = bottomUp
                                  ? AviFrameRows{frame.data() + (height - 1) * rowBytes, -rowBytes}
                                  : AviFrameRows{frame.data(), rowBytes};
    if (writer.WriteAviFrame(rows) != 1) std::abort();
    ++written;
  }
  if (writer.FinishAviFile(rate) != 1) std::abort();
  std::ifstream in(file.Name(), std::ios::binary);
  const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  // The length test comes first, so a short file ends the chain before its header is read. The
  // RIFF size leaves out the 8 bytes of the tag and of the size itself.
  if (bytes.size() < 232 || bytes.size() > limit || U32At(bytes, 4) != bytes.size() - 8 ||
      U32At(bytes, 48) != written) {
    std::abort();
  }
  return 0;
}
