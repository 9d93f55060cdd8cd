#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reading the library's files back with each format's own library.
namespace output_test {

std::vector<uint8_t> ReadBytes(const std::string& path);
bool FileExists(const std::string& path);
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset);
uint16_t U16At(const std::vector<uint8_t>& bytes, size_t offset);

// A decoded picture: rows from the top, each pixel's samples in the file's channel order.
struct Picture {
  int width = 0, height = 0, channels = 0;
  std::vector<uint32_t> samples;
  uint32_t At(int x, int y, int channel) const {
    return samples[(static_cast<size_t>(y) * width + x) * channels + channel];
  }
};

struct JpegFacts {
  Picture picture;
  bool progressive = false;
  bool multipleScans = false;
  int firstLuminanceQuantum = 0;  // entry 0 of quantisation table 0
  int largestQuantum = 0;         // over every table in use
};
bool ReadJpeg(const std::string& path, JpegFacts* facts);

struct PngFacts {
  Picture picture;
  int bitDepth = 0;
  int colorType = 0;
};
bool ReadPng(const std::string& path, PngFacts* facts);

struct TiffFacts {
  uint32_t width = 0, height = 0;
  uint16_t bitsPerSample = 0, photometric = 0, samplesPerPixel = 0, compression = 0, planar = 0;
  uint32_t strips = 0;
  uint64_t stripBytes = 0;
  std::vector<uint8_t> strip;           // the raw bytes of strip 0
  std::vector<uint16_t> extraSamples;   // the ExtraSamples tag's values; empty without the tag
  std::vector<std::string> complaints;  // libtiff's warnings and errors while reading
};
bool ReadTiff(const std::string& path, TiffFacts* facts);

}  // namespace output_test
