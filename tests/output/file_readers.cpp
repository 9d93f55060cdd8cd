/*
 * Reads files back for the output tests: raw bytes and little-endian numbers, and JPEG, PNG and
 * TIFF files through libjpeg, libpng and libtiff. Each image reader fills a facts structure owned
 * by the caller and returns false when the file cannot be opened or decoded. For JPEG and PNG a
 * library error jumps back into the Decode function, and the Read function around it then releases
 * the library's state and the file on success and failure alike.
 */
#include "file_readers.h"

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace output_test {

// A missing file gives an empty vector, not an error. The buffer iterators copy each byte as it
// is, whitespace included.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// True when the file can be opened for reading, so one without read permission counts as missing.
bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

uint32_t U32At(const std::vector<uint8_t>& b, size_t offset) {
  // Lowest byte first: 00 10 0E 00 reads as 921600. The top byte is widened before its shift
  // because 128 or more shifted by 24 does not fit an int. The caller makes sure that four bytes
  // are there.
  return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 | uint32_t{b[offset + 3]} << 24;
}

uint16_t U16At(const std::vector<uint8_t>& b, size_t offset) {
  return static_cast<uint16_t>(b[offset] | b[offset + 1] << 8);
}

namespace {

// The manager must stay the first member: libjpeg hands back only a pointer to it, and EscapeJpeg
// casts that to the whole structure.
struct JpegReadErrors {
  jpeg_error_mgr manager;
  std::jmp_buf escape;
};

// Stands in for libjpeg's own error exit, which would end the test process. It must not return,
// and DecodeJpeg must still be running when it jumps.
[[noreturn]] void EscapeJpeg(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegReadErrors*>(info->err)->escape, 1);
}

bool DecodeJpeg(jpeg_decompress_struct& cinfo, JpegReadErrors& errors, FILE* file,
                JpegFacts* facts) {
  // Comes before the first library call, so an error in any step below lands here and returns
  // false.
  if (setjmp(errors.escape)) return false;
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  facts->progressive = cinfo.progressive_mode;
  facts->multipleScans = jpeg_has_multiple_scans(&cinfo);
  facts->firstLuminanceQuantum = cinfo.quant_tbl_ptrs[0]->quantval[0];
  for (const JQUANT_TBL* table : cinfo.quant_tbl_ptrs) {
    // Slots without a table are null.
    if (!table) continue;
    for (const UINT16 q : table->quantval) {
      // The maximum starts from what the caller's structure already holds.
      facts->largestQuantum = std::max<int>(facts->largestQuantum, q);
    }
  }
  // The output width, height and component count used below are valid only after this call.
  jpeg_start_decompress(&cinfo);
  Picture& p = facts->picture;
  p.width = static_cast<int>(cinfo.output_width);
  p.height = static_cast<int>(cinfo.output_height);
  p.channels = cinfo.output_components;
  p.samples.resize(static_cast<size_t>(p.width) * p.height * p.channels);
  // The line lives in the library's pool: nothing here may need destroying if an error jumps out.
  const auto lineBytes = static_cast<JDIMENSION>(p.width * p.channels);
  JSAMPARRAY line =
      (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, lineBytes, 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, because reading a line advances output_scanline.
    const size_t row = cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, line, 1);
    std::copy(line[0], line[0] + lineBytes, p.samples.begin() + row * lineBytes);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

bool ReadJpeg(const std::string& path, JpegFacts* facts) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  JpegReadErrors errors;
  // Zeroed so that the destroy call finds nothing to free if creation itself fails. The error
  // manager has to be in place before DecodeJpeg makes the first library call.
  jpeg_decompress_struct cinfo{};
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = EscapeJpeg;
  const bool ok = DecodeJpeg(cinfo, errors, file, facts);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return ok;
}

namespace {

bool DecodePng(png_structp png, png_infop info, FILE* file, PngFacts* facts) {
  // libpng's errors return here, as long as this function is still running.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  // Without transformations the samples arrive as stored, so the facts describe the file and not a
  // converted picture.
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  facts->bitDepth = png_get_bit_depth(png, info);
  facts->colorType = png_get_color_type(png, info);
  Picture& p = facts->picture;
  p.width = static_cast<int>(png_get_image_width(png, info));
  p.height = static_cast<int>(png_get_image_height(png, info));
  p.channels = png_get_channels(png, info);
  p.samples.resize(static_cast<size_t>(p.width) * p.height * p.channels);
  // The rows belong to info and go away with it, which is why the samples are copied out.
  png_bytepp rows = png_get_rows(png, info);
  const int sampleBytes = facts->bitDepth / 8;
  for (int y = 0; y < p.height; ++y) {
    for (int i = 0; i < p.width * p.channels; ++i) {
      const png_bytep s = rows[y] + i * sampleBytes;  // 16-bit samples most significant first
      // The bytes 12 34 in hexadecimal become 0x1234, or 4660.
      p.samples[static_cast<size_t>(y) * p.width * p.channels + i] =
          sampleBytes == 2 ? (s[0] << 8 | s[1]) : s[0];
    }
  }
  return true;
}

}  // namespace

bool ReadPng(const std::string& path, PngFacts* facts) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A failed creation leaves info null, which skips the decoding; the destroy call below accepts
  // null pointers.
  const bool ok = info && DecodePng(png, info, file, facts);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

namespace {

// Keeps what libtiff says about a file instead of printing it.
int KeepComplaint(TIFF*, void* facts, const char* module, const char* format, va_list args) {
  // Longer messages are cut to fit.
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  static_cast<TiffFacts*>(facts)->complaints.push_back(std::string(module ? module : "") + ": " +
                                                       text);
  // A nonzero result tells libtiff that the message is dealt with, so its global handler stays
  // silent.
  return 1;
}

}  // namespace

bool ReadTiff(const std::string& path, TiffFacts* facts) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  // The handlers belong to this one file and are set before opening, so complaints from the
  // opening itself are kept even when it fails.
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepComplaint, facts);
  TIFFOpenOptionsSetWarningHandlerExtR(options, KeepComplaint, facts);
  TIFF* tiff = TIFFOpenExt(path.c_str(), "r", options);
  TIFFOpenOptionsFree(options);
  if (!tiff) return false;
  // A tag the file lacks leaves its field as the caller set it.
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &facts->width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &facts->height);
  TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &facts->bitsPerSample);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &facts->photometric);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &facts->samplesPerPixel);
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &facts->compression);
  TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &facts->planar);
  uint16_t extraCount = 0;
  const uint16_t* extra = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) == 1) {
    // The array belongs to libtiff and is copied before the file is closed.
    facts->extraSamples.assign(extra, extra + extraCount);
  }
  facts->strips = TIFFNumberOfStrips(tiff);
  uint64_t* byteCounts = nullptr;
  // Requiring at least one strip makes the read of the first byte count valid.
  bool ok = TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &byteCounts) == 1 && facts->strips > 0;
  if (ok) {
    facts->stripBytes = byteCounts[0];
    facts->strip.resize(static_cast<size_t>(facts->stripBytes));
    // Fetches the first strip as stored, still compressed. An error or a short read gives a
    // different count and makes the result false.
    ok = TIFFReadRawStrip(tiff, 0, facts->strip.data(),
                          static_cast<tmsize_t>(facts->strip.size())) ==
         static_cast<tmsize_t>(facts->stripBytes);
  }
  TIFFClose(tiff);
  return ok;
}

}  // namespace output_test
