// Saving a 1600 x 1200 x 24-bit frame with WriteImageFile, per format, next to the same encoding
// done directly with the format's library (or one plain write for BMP and raw) from a buffer
// already in the layout the file needs. The "ratio" counter is library time / direct time: what
// the library's own conversions and temporary buffers cost on top of the encoder. Before it
// times, each format checks that both ways write the same file, byte for byte.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include "imaging/dib_image.h"
#include "output/image_file.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr int kRowBytes = kWidth * 3;  // a multiple of 4: no row padding at this width

// A folder named by the process id, so two runs at once don't write over each other's files. It
// goes, with all it holds, when the object is destroyed.
class Scratch {
 public:
  Scratch()
      : m_dir(std::filesystem::temp_directory_path() /
              ("tavro-output-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(m_dir);
  }
  ~Scratch() {
    // The overload with an error code reports failure without throwing; an exception leaving a
    // destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  std::string Path(const std::string& name) const { return (m_dir / name).string(); }

 private:
  std::filesystem::path m_dir;
};

// Made on the first call and destroyed at normal exit, so the files last for the whole run, over
// all formats.
const Scratch& ScratchDir() {
  static const Scratch scratch;
  return scratch;
}

// A camera-like picture: smooth gradients with a little noise, stored row 0 on top.
const CDibImage& Frame() {
  // Built once and never freed, so references to it hold until the process ends and each format
  // saves the same picture.
  static CDibImage* frame = [] {
    auto* image = new CDibImage;
    image->Create(kWidth, kHeight, 24);
    // The fixed seed gives the same noise on every run, so the sizes and the encoding work are
    // comparable between runs.
    uint32_t noise = 1;
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = image->Bits() + static_cast<size_t>(y) * image->Stride();
      for (int x = 0; x < kWidth; ++x) {
        noise = noise * 1103515245u + 12345u;
        // The top four bits give noise of 0 to 15. The unsigned product above simply wraps at 32
        // bits.
        const int n = static_cast<int>(noise >> 28);
        // No sample wraps at this size: the first reaches at most 1599 / 8 + 15 = 214, the second
        // 1199 / 6 + 15 = 214, and the third, which has no noise, 2798 / 12 = 233.
        row[3 * x] = static_cast<uint8_t>((x / 8 + n) & 0xFF);
        row[3 * x + 1] = static_cast<uint8_t>((y / 6 + n) & 0xFF);
        row[3 * x + 2] = static_cast<uint8_t>((x + y) / 12 & 0xFF);
      }
    }
    return image;
  }();
  return *frame;
}

// The picture as the encoders take it: rows from the top, red first, no padding.
const std::vector<uint8_t>& PreparedRgb() {
  static const std::vector<uint8_t> rgb = [] {
    const CDibImage& frame = Frame();
    std::vector<uint8_t> out(static_cast<size_t>(kRowBytes) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* in = frame.Bits() + static_cast<size_t>(y) * frame.Stride();
      uint8_t* o = out.data() + static_cast<size_t>(y) * kRowBytes;
      for (int x = 0; x < kWidth; ++x) {
        // The frame stores blue first, so the outer bytes change places: at x = 800, y = 600 with
        // noise 0, the stored 100, 100, 116 becomes 116, 100, 100.
        o[3 * x] = in[3 * x + 2];
        o[3 * x + 1] = in[3 * x + 1];
        o[3 * x + 2] = in[3 * x];
      }
    }
    return out;
  }();
  return rgb;
}

// The picture as a bitmap file holds it: the last stored row first.
const std::vector<uint8_t>& BottomUpRows() {
  static const std::vector<uint8_t> rows = [] {
    const CDibImage& frame = Frame();
    std::vector<uint8_t> out(static_cast<size_t>(frame.PixelBytes()));
    for (int y = 0; y < kHeight; ++y) {
      // Row 0 of the output is stored row 1199. Whole strides are copied, so any padding would go
      // along, as a bitmap file needs it.
      std::copy_n(frame.Bits() + static_cast<size_t>(kHeight - 1 - y) * frame.Stride(),
                  frame.Stride(), out.data() + static_cast<size_t>(y) * frame.Stride());
    }
    return out;
  }();
  return rows;
}

// Writes an optional header, then exactly the frame's PixelBytes() from pixels, which must hold
// that many. With headerBytes 0 the header may be null.
void DirectWrite(const std::string& path, const void* header, size_t headerBytes,
                 const uint8_t* pixels) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (headerBytes) std::fwrite(header, 1, headerBytes, file);
  std::fwrite(pixels, 1, static_cast<size_t>(Frame().PixelBytes()), file);
  std::fclose(file);
}

// The bitmap file's two headers, as the library writes them for this frame.
std::vector<uint8_t> BmpHeaders() {
  const CDibImage& frame = Frame();
  // Appends the low byte first, as bitmap files need on any host: 54 becomes 54, 0, 0, 0.
  const auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  std::vector<uint8_t> header = {'B', 'M'};
  // The file's total size: 14 bytes of file header and 40 of info header before the pixels. With
  // 4800-byte rows that is 54 + 5,760,000 = 5,760,054.
  put32(header, static_cast<uint32_t>(54 + frame.PixelBytes()));
  put32(header, 0);
  // Offset of the first pixel byte, right after both headers.
  put32(header, 54);
  const auto* info = reinterpret_cast<const uint8_t*>(&frame.m_info.bmiHeader);
  header.insert(header.end(), info, info + sizeof frame.m_info.bmiHeader);
  return header;
}

void DirectJpeg(const std::string& path, int quality) {
  FILE* file = std::fopen(path.c_str(), "wb");
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  // The error manager has to be in place before jpeg_create_compress, which reports its own
  // failures through it, and must outlive cinfo.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. Quality and progression come
  // after, since this call would reset them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  const std::vector<uint8_t>& rgb = PreparedRgb();
  // jpeg_write_scanlines advances next_scanline itself, which is what ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t{cinfo.next_scanline} * kRowBytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
}

void DirectPng(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  const std::vector<uint8_t>& rgb = PreparedRgb();
  // Without interlacing one pass over the rows, top to bottom, is the whole image.
  for (int y = 0; y < kHeight; ++y) {
    png_write_row(png, rgb.data() + static_cast<size_t>(y) * kRowBytes);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

void DirectTiff(const std::string& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  const std::vector<uint8_t>& rgb = PreparedRgb();
  // No rows-per-strip is set, so libtiff's default puts the whole picture in strip 0 and one call
  // writes it all. The cast is there because the function takes a non-const pointer.
  TIFFWriteEncodedStrip(tiff, 0, const_cast<uint8_t*>(rgb.data()),
                        static_cast<tmsize_t>(rgb.size()));
  TIFFClose(tiff);
}

// Writes the frame in the given format without the library under test. Any value not listed is
// written as TIFF.
void Direct(int format, const std::string& path) {
  switch (format) {
    case output::kImageFileBmp: {
      // Built on the first BMP call, which is the untimed one before the loop.
      static const std::vector<uint8_t> headers = BmpHeaders();
      DirectWrite(path, headers.data(), headers.size(), BottomUpRows().data());
      break;
    }
    case output::kImageFileRaw:
      // Raw keeps the stored row order, so unlike BMP nothing is flipped.
      DirectWrite(path, nullptr, 0, Frame().Bits());
      break;
    case output::kImageFileJpeg100:
      DirectJpeg(path, 100);
      break;
    case output::kImageFileJpeg70:
      DirectJpeg(path, 70);
      break;
    case output::kImageFileJpeg20:
      DirectJpeg(path, 20);
      break;
    case output::kImageFilePng:
      DirectPng(path);
      break;
    default:
      DirectTiff(path);
      break;
  }
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A file that can't be opened gives an empty vector, which the caller has to tell apart from a
// match.
std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each iteration saves once through the library (the measured time) and once directly.
void BM_WriteImageFile(benchmark::State& state) {
  const int format = static_cast<int>(state.range(0));
  const std::string library = ScratchDir().Path("library_" + std::to_string(format));
  const std::string direct = ScratchDir().Path("direct_" + std::to_string(format));
  const CDibImage& frame = Frame();
  // These calls build the cached layouts now, so their cost doesn't land in the first timed direct
  // save.
  PreparedRgb();
  BottomUpRows();
  Direct(format, direct);
  if (WriteImageFile(library.c_str(), &frame, format, 10) != 1) {
    state.SkipWithError("save failed");
    return;
  }
  const std::vector<char> written = FileBytes(library);
  // The check for empty keeps two unreadable or empty files from passing as equal.
  if (written.empty() || written != FileBytes(direct)) {
    state.SkipWithError("the library's file is not the direct encoder's");
    return;
  }
  double librarySeconds = 0, directSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (WriteImageFile(library.c_str(), &frame, format, 10) != 1) {
      state.SkipWithError("save failed");
      break;
    }
    const double elapsed = Seconds(start);
    librarySeconds += elapsed;
    // Only the library's save counts as the iteration's time; the direct save that follows is left
    // to the counters. Alternating the two exposes both to much the same machine load.
    state.SetIterationTime(elapsed);
    start = std::chrono::steady_clock::now();
    Direct(format, direct);
    directSeconds += Seconds(start);
  }
  // Stays at 0 if the first timed save fails, and then there is nothing to divide by. As an
  // example, 0.30 s against 0.24 s over 3 iterations gives direct_ms 80 and ratio 1.25.
  if (directSeconds > 0) {
    state.counters["direct_ms"] = directSeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = librarySeconds / directSeconds;
  }
  // Counts the picture's bytes, not the file's, so the rates of compressed and plain formats
  // compare directly.
  state.SetBytesProcessed(state.iterations() * frame.PixelBytes());
}

// DenseRange takes every integer from the BMP constant to the TIFF one, so a new format between
// them is run too and needs its own case in Direct. UseManualTime makes the benchmark use the
// SetIterationTime values.
BENCHMARK(BM_WriteImageFile)
    ->ArgName("format")
    ->DenseRange(output::kImageFileBmp, output::kImageFileTiff)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
