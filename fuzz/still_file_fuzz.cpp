// The still file writers on fuzzed geometries, depths and formats: each writes the file or
// refuses, and a written file is never empty.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_file.h"
#include "imaging/dib_image.h"
#include "output/image_file.h"

namespace {

constexpr uint16_t kDepths[] = {8, 16, 24, 32, 48, 64, 12, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFile file;
  fuzz::InputBytes input(data, size);
  const int width = 1 + static_cast<int>(input.Take(96));
  const int height = 1 + static_cast<int>(input.Take(96));
  const uint16_t depth = kDepths[input.Take(sizeof kDepths / sizeof kDepths[0])];
  const int32_t format = static_cast<int32_t>(input.Take(9)) - 1;  // -1 .. 7, two unknown
  CDibImage image;
  if (depth != 0 && image.Create(width, height, depth) == 1) {
    const std::size_t bytes = static_cast<std::size_t>(image.PixelBytes());
    for (std::size_t i = 0; i < bytes && input.RestSize() > 0; ++i) {
      image.Bits()[i] = input.Rest()[i % input.RestSize()];
    }
  }
  const int written = WriteImageFile(file.Name(), &image, format, 10);
  struct stat info {};
  if (written == 1 && (stat(file.Name(), &info) != 0 || info.st_size == 0)) std::abort();
  return 0;
}
