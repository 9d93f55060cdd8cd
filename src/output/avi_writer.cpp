/*
 * Writes an uncompressed AVI file in one pass and corrects its header afterwards. BeginAviFile
 * writes a header whose sizes and frame counts are still zero, WriteAviFrame appends one chunk per
 * frame and notes it in an index held in memory, and FinishAviFile appends that index and rewrites
 * the header. The running RIFF and movie list sizes tie these steps together: they give the next
 * index offset, the length to cut back to after a failed write, and the final header fields. They
 * advance only once a frame is completely written.
 */
#include "output/avi_writer.h"

#include <algorithm>
#include <new>

namespace {

constexpr uint32_t kFrameChunk = output::FourCC("00db");
constexpr uint32_t kKeyFrame = 0x10;
constexpr uint32_t kHasIndexWasCapture = 0x10010;
constexpr uint32_t kRateUnitsPerSecond = 10000000;  // dwRate; dwScale counts in these units
constexpr uint32_t kHundredths = 100;
constexpr uint64_t kChunkHeaderBytes = sizeof(output::AVICHUNKHEADER);
constexpr uint64_t kIndexEntryBytes = sizeof(output::AVIINDEXENTRY);

uint32_t SaturatedU32(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX));
}

// Frame time and stream scale for a rate in hundredths of a frame per second; 0 means the
// nominal rate, so a rate that could not be measured never divides by zero.
void SetTiming(output::AVIFILEHEADER& header, uint32_t rate) {
  // A rate of 2500, which is 25 frames per second, gives 40000 microseconds per frame and a scale
  // of 400000.
  const uint32_t r = rate ? rate : AviWriter::kNominalFramesPerSecond * kHundredths;
  header.main.dwMicroSecPerFrame = 1000000u * kHundredths / r;
  header.stream.dwScale = static_cast<uint32_t>(uint64_t{kRateUnitsPerSecond} * kHundredths / r);
}

output::AVIFILEHEADER BegunHeader(int width, int height, uint32_t frameBytes) {
  output::AVIFILEHEADER h{};
  h.fccRiff = output::FourCC("RIFF");
  h.fccAvi = output::FourCC("AVI ");
  h.fccHeaderList = output::FourCC("LIST");
  // A list's size counts from its type field, just after the size itself: 220 - 20 = 200 bytes
  // here, and 220 - 96 = 124 for the stream list below.
  h.dwHeaderListSize =
      offsetof(output::AVIFILEHEADER, fccMovieList) - offsetof(output::AVIFILEHEADER, fccHdrl);
  h.fccHdrl = output::FourCC("hdrl");
  h.fccAvih = output::FourCC("avih");
  h.dwAvihSize = sizeof(output::AVIMAINHEADER);
  h.main.dwMaxBytesPerSec = SaturatedU32(uint64_t{frameBytes} * AviWriter::kNominalFramesPerSecond);
  h.main.dwFlags = kHasIndexWasCapture;
  h.main.dwStreams = 1;
  h.main.dwSuggestedBufferSize = frameBytes + kChunkHeaderBytes;
  h.main.dwWidth = static_cast<uint32_t>(width);
  h.main.dwHeight = static_cast<uint32_t>(height);
  h.fccStreamList = output::FourCC("LIST");
  h.dwStreamListSize =
      offsetof(output::AVIFILEHEADER, fccMovieList) - offsetof(output::AVIFILEHEADER, fccStrl);
  h.fccStrl = output::FourCC("strl");
  h.fccStrh = output::FourCC("strh");
  h.dwStrhSize = sizeof(output::AVISTREAMHEADER);
  h.stream.fccType = output::FourCC("vids");
  h.stream.fccHandler = output::FourCC("DIB ");
  h.stream.dwRate = kRateUnitsPerSecond;
  h.stream.dwSuggestedBufferSize = frameBytes + kChunkHeaderBytes;
  h.fccStrf = output::FourCC("strf");
  h.dwStrfSize = sizeof(tv::BitmapInfoHeader);
  h.format.biSize = sizeof(tv::BitmapInfoHeader);
  h.format.biWidth = width;
  h.format.biHeight = height;  // positive: bottom-up rows
  h.format.biPlanes = 1;
  h.format.biBitCount = 24;
  h.fccMovieList = output::FourCC("LIST");
  h.fccMovi = output::FourCC("movi");
  SetTiming(h, 0);
  return h;
}

}  // namespace

AviWriter::AviWriter(uint64_t fileSizeLimit) : m_nFileSizeLimit(fileSizeLimit) { Reset(); }

AviWriter::~AviWriter() {
  // A recording left open still gets its index and final header, with the nominal rate.
  if (IsOpen()) FinishAviFile(0);
}

void AviWriter::Reset() {
  m_header = output::AVIFILEHEADER{};
  m_dwRiffSize = 0;
  m_dwMovieListSize = 0;
  m_index.clear();
  m_dwFrameBytes = 0;
  m_dwRowBytes = 0;
  m_nHeight = 0;
}

// Length the file would have if it were finished after that many more frames. The two chunk
// headers are the RIFF one, which m_dwRiffSize leaves out, and that of the index. With no frames
// this is 16 + 224 = 240 bytes: the 232-byte front and an empty index.
uint64_t AviWriter::FinishedLength(uint32_t frames) const {
  const uint64_t total = m_index.size() + frames;
  return 2 * kChunkHeaderBytes + m_dwRiffSize + frames * (kChunkHeaderBytes + m_dwFrameBytes) +
         total * kIndexEntryBytes;
}

// Asks about one frame more than is stored, so the index still fits within the limit when
// recording stops.
bool AviWriter::IsFull() const { return IsOpen() && FinishedLength(1) > m_nFileSizeLimit; }

int AviWriter::BeginAviFile(const char* name, int width, int height) {
  if (IsOpen()) FinishAviFile(0);
  Reset();
  if (width <= 0 || height <= 0) return 0;
  // Rounds up to a multiple of 4: a width of 5 needs 15 bytes and takes 16.
  const uint64_t rowBytes = (uint64_t{3} * static_cast<uint32_t>(width) + 3) & ~uint64_t{3};
  const uint64_t frameBytes = rowBytes * static_cast<uint32_t>(height);
  const uint64_t oneFrameFile =
      sizeof(output::AVIFILEHEADER) + 2 * kChunkHeaderBytes + frameBytes + kIndexEntryBytes;
  // Tested before the file is opened, so a refused size does not touch the named file. It also
  // makes the narrowing to 32 bits below lossless.
  if (oneFrameFile > m_nFileSizeLimit || frameBytes > UINT32_MAX) return 0;
  if (!m_file.Open(name)) return 0;

  m_dwFrameBytes = static_cast<uint32_t>(frameBytes);
  m_dwRowBytes = static_cast<uint32_t>(rowBytes);
  m_nHeight = height;
  m_header = BegunHeader(width, height, m_dwFrameBytes);
  if (!m_file.Write(&m_header, sizeof m_header)) {
    m_file.Close();
    Reset();
    return 0;
  }
  // Both sizes start after their own size field: 232 - 8 = 224 for the file, and 4 for the list,
  // which so far holds only its identifier.
  m_dwRiffSize = sizeof m_header - kChunkHeaderBytes;
  m_dwMovieListSize = sizeof m_header.fccMovi;
  return 1;
}

int AviWriter::WriteAviFrame(const uint8_t* frame) {
  return WriteAviFrame(AviFrameRows{frame, static_cast<std::ptrdiff_t>(m_dwRowBytes)});
}

int AviWriter::WriteAviFrame(const AviFrameRows& rows) {
  if (!rows || !IsOpen() || IsFull()) return 0;
  try {
    // The entry is added before anything is written, so running out of memory leaves the file
    // unchanged. The list size before this frame is the chunk's offset from the "movi" identifier,
    // 4 for the first frame.
    m_index.push_back(
        output::AVIINDEXENTRY{kFrameChunk, kKeyFrame, m_dwMovieListSize, m_dwFrameBytes});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const output::AVICHUNKHEADER chunk{kFrameChunk, m_dwFrameBytes};
  bool written = m_file.Write(&chunk, sizeof chunk);
  // Rows that lie back to back in file order go out in one write; any other step, including a
  // negative one, goes row by row.
  if (rows.step == static_cast<std::ptrdiff_t>(m_dwRowBytes)) {
    written = m_file.Write(rows.first, m_dwFrameBytes) && written;
  } else {
    written = m_file.WriteRuns(rows.first, rows.step, m_dwRowBytes, m_nHeight) && written;
  }
  if (!written) {
    // The file ends after the last whole frame again, for the index to follow it.
    m_index.pop_back();
    // The sizes have not been advanced yet, so this is the length before the failed frame.
    m_file.TruncateTo(kChunkHeaderBytes + m_dwRiffSize);
    return 0;
  }
  m_dwRiffSize += sizeof chunk + m_dwFrameBytes;
  m_dwMovieListSize += sizeof chunk + m_dwFrameBytes;
  return 1;
}

bool AviWriter::PatchHeader(uint32_t rate) {
  m_header.dwRiffSize = m_dwRiffSize;
  m_header.dwMovieListSize = m_dwMovieListSize;
  m_header.main.dwTotalFrames = FrameCount();
  m_header.stream.dwLength = FrameCount();
  SetTiming(m_header, rate);
  return m_file.WriteAt(0, &m_header, sizeof m_header);
}

// Brings the header up to date while recording goes on; the index is not written yet and the file
// stays open.
int AviWriter::UpdateAviHeader(uint32_t rate) {
  if (!IsOpen()) return 0;
  return PatchHeader(rate) ? 1 : 0;
}

int AviWriter::FinishAviFile(uint32_t rate) {
  if (!IsOpen()) return 0;
  const uint32_t frames = FrameCount();
  const uint32_t indexBytes = frames * static_cast<uint32_t>(kIndexEntryBytes);
  const output::AVICHUNKHEADER index{output::FourCC("idx1"), indexBytes};
  m_file.Write(&index, sizeof index);
  if (frames > 0) m_file.Write(m_index.data(), indexBytes);
  // The index counts towards the RIFF size but not the movie list, and must be added before the
  // header is rewritten.
  m_dwRiffSize += sizeof index + indexBytes;
  PatchHeader(rate);
  const bool whole = m_file.Close();
  Reset();
  return whole ? 1 : 0;
}

// Rate in hundredths of a frame per second: 250 frames in 10000 ms give 2500. No elapsed time
// gives 0, which SetTiming replaces with the nominal rate.
uint32_t AviWriter::MeasuredRate(uint32_t frames, uint32_t elapsedMs) {
  if (elapsedMs == 0) return 0;
  constexpr uint64_t kHundredthsPerMillisecond = 1000 * kHundredths;
  return SaturatedU32(uint64_t{frames} * kHundredthsPerMillisecond / elapsedMs);
}
