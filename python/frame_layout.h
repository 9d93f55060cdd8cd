// The shape of the library's output image for a colour mode, and its copy into a caller's array:
// the library's rows are padded to a multiple of 4 bytes, the array's are not.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

struct FrameLayout {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;

  // The layout of a colour mode given as the library reports it (significant bits: 8, 10, 24,
  // 32, 42 or 58); nothing for any other value.
  static std::optional<FrameLayout> Of(int32_t width, int32_t height, int32_t significantBits) {
    static constexpr int32_t kModes[][2] = {{8, 8},   {10, 16}, {24, 24},
                                            {32, 32}, {42, 48}, {58, 64}};
    for (const auto& mode : kModes) {
      if (mode[0] == significantBits && width > 0 && height > 0)
        return FrameLayout{width, height, mode[1]};
    }
    return std::nullopt;
  }

  int Channels() const { return bitsPerPixel / 8 / SampleBytes(); }
  int SampleBytes() const { return bitsPerPixel == 16 || bitsPerPixel >= 48 ? 2 : 1; }
  std::size_t RowBytes() const { return std::size_t(width) * (bitsPerPixel / 8); }
  std::size_t LibraryStride() const { return (RowBytes() + 3) & ~std::size_t(3); }
  std::size_t LibraryBytes() const { return LibraryStride() * std::size_t(height); }
  std::size_t ArrayBytes() const { return RowBytes() * std::size_t(height); }

  // Copies the library's image (rows top first, padded) into a packed array; with swapRedBlue the
  // first and third channel of each colour pixel change places (blue-green-red to red-green-blue).
  void CopyOut(const uint8_t* library, uint8_t* array, bool swapRedBlue) const {
    const std::size_t rowBytes = RowBytes();
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* from = library + std::size_t(y) * LibraryStride();
      uint8_t* to = array + std::size_t(y) * rowBytes;
      std::memcpy(to, from, rowBytes);
      if (swapRedBlue && Channels() >= 3) SwapRedBlue(to);
    }
  }

 private:
  void SwapRedBlue(uint8_t* row) const {
    const int sample = SampleBytes();
    const int pixel = bitsPerPixel / 8;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = row + std::size_t(x) * pixel;
      for (int b = 0; b < sample; ++b) {
        const uint8_t blue = p[b];
        p[b] = p[2 * sample + b];
        p[2 * sample + b] = blue;
      }
    }
  }
};
