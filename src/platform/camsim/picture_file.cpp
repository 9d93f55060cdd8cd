/*
 * Turns a picture file into 10-bit RGB values that the scene code can sample. LoadPicture looks at
 * the first bytes and hands the path to LoadPng, or the whole content to LoadPpm. Both check the
 * picture's size before they allocate its values. Failures leave through Refuse, which throws
 * std::invalid_argument with the path in front of the reason.
 */
#include "platform/camsim/picture_file.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tv::camsim {
namespace {

// Far above any sensor-sized picture; keeps a damaged header from asking for gigabytes.
constexpr long long kMaxPixels = 1LL << 26;

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  throw std::invalid_argument(path + ": " + why);
}

// A value above the file's maximum (a damaged PPM) counts as the maximum.
uint16_t ToTenBits(unsigned value, unsigned maxValue) {
  // Adding half the maximum before the division rounds to the nearest step, so 0 stays 0 and
  // maxValue gives exactly kFullScale. maxValue must not be 0.
  value = std::min(value, maxValue);
  return static_cast<uint16_t>((value * kFullScale + maxValue / 2) / maxValue);
}

RgbImage LoadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) Refuse(path, image.message);
  // Read at the file's own depth so that no gamma conversion changes the values.
  const bool sixteenBit = image.format & PNG_FORMAT_FLAG_LINEAR;
  image.format = sixteenBit ? PNG_FORMAT_LINEAR_RGB : PNG_FORMAT_RGB;
  if (static_cast<long long>(image.width) * image.height > kMaxPixels) {
    // Refuse throws, so what libpng holds since the read began has to be released first.
    png_image_free(&image);
    Refuse(path, "picture too large");
  }
  const size_t values = size_t{3} * image.width * image.height;
  RgbImage picture{static_cast<int>(image.width), static_cast<int>(image.height),
                   std::vector<uint16_t>(values)};
  bool read;
  if (sixteenBit) {
    read = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr);
    // Dropping the low six bits takes 16-bit values to 10 bits: 65535 becomes 1023, and anything
    // below 64 becomes 0.
    for (uint16_t& v : picture.rgb) v >>= 6;
  } else {
    std::vector<uint8_t> bytes(values);
    read = png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr);
    for (size_t i = 0; i < values; ++i) picture.rgb[i] = ToTenBits(bytes[i], 255);
  }
  if (!read) {
    const std::string why = image.message;
    png_image_free(&image);
    Refuse(path, why);
  }
  return picture;
}

// Header numbers of a PPM: decimal, separated by white space and comments.
bool ReadPpmNumber(const std::string& data, size_t* pos, long long* value) {
  while (*pos < data.size()) {
    if (data[*pos] == '#') {
      while (*pos < data.size() && data[*pos] != '\n') ++*pos;
    } else if (std::isspace(static_cast<unsigned char>(data[*pos]))) {
      ++*pos;
    } else {
      break;
    }
  }
  if (*pos >= data.size() || !std::isdigit(static_cast<unsigned char>(data[*pos]))) return false;
  *value = 0;
  // Stopping once the value has passed kMaxPixels keeps a long run of digits from overflowing; the
  // checks in LoadPpm then refuse a number that large.
  while (*pos < data.size() && std::isdigit(static_cast<unsigned char>(data[*pos])) &&
         *value <= kMaxPixels)
    *value = *value * 10 + (data[(*pos)++] - '0');
  return true;
}

RgbImage LoadPpm(const std::string& path, const std::string& data) {
  // Skips the "P6" that LoadPicture has already checked.
  size_t pos = 2;
  long long width, height, maxValue;
  if (!ReadPpmNumber(data, &pos, &width) || !ReadPpmNumber(data, &pos, &height) ||
      !ReadPpmNumber(data, &pos, &maxValue) || pos >= data.size())
    Refuse(path, "damaged PPM header");
  // ReadPpmNumber ends below 11 * kMaxPixels, so this product fits a long long even for absurd
  // headers.
  if (width < 1 || height < 1 || width * height > kMaxPixels) Refuse(path, "bad PPM size");
  if (maxValue < 1 || maxValue > 65535) Refuse(path, "bad PPM maximum value");
  ++pos;  // the single white space character that ends the header
  const int bytesPerValue = maxValue < 256 ? 1 : 2;
  const size_t values = size_t(3 * width * height);
  // Only missing data is refused; bytes after the last value are ignored.
  if (data.size() - pos < values * bytesPerValue) Refuse(path, "PPM data cut short");

  RgbImage picture{int(width), int(height), std::vector<uint16_t>(values)};
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data() + pos);
  for (size_t i = 0; i < values; ++i) {
    // Two-byte values have the high byte first: 0x01 0x02 reads as 258.
    const unsigned v = bytesPerValue == 1 ? bytes[i] : (bytes[2 * i] << 8 | bytes[2 * i + 1]);
    picture.rgb[i] = ToTenBits(v, unsigned(maxValue));
  }
  return picture;
}

}  // namespace

RgbImage LoadPicture(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Refuse(path, "cannot open");
  // Zero-filled, so a file shorter than eight bytes still compares against defined values and
  // matches neither format by accident.
  char magic[8] = {};
  file.read(magic, sizeof magic);
  if (png_sig_cmp(reinterpret_cast<png_const_bytep>(magic), 0, sizeof magic) == 0) {
    file.close();
    return LoadPng(path);
  }
  if (magic[0] == 'P' && magic[1] == '6') {
    // A file shorter than eight bytes has left the stream in a failed state, which would make the
    // seek and the second read fail.
    file.clear();
    file.seekg(0);
    const std::string data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return LoadPpm(path, data);
  }
  Refuse(path, "neither PNG nor binary PPM");
}

}  // namespace tv::camsim
