#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"

namespace output {

// The fixed front of an uncompressed AVI file with one video stream, byte for byte as it lies in
// the file (all numbers little-endian), and the index entry of one frame.
static_assert(std::endian::native == std::endian::little, "AVI records are little-endian");

constexpr uint32_t FourCC(const char (&code)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}

#pragma pack(push, 1)
struct AVIMAINHEADER {  // the "avih" chunk
  uint32_t dwMicroSecPerFrame;
  uint32_t dwMaxBytesPerSec;
  uint32_t dwPaddingGranularity;
  uint32_t dwFlags;
  uint32_t dwTotalFrames;
  uint32_t dwInitialFrames;
  uint32_t dwStreams;
  uint32_t dwSuggestedBufferSize;
  uint32_t dwWidth;
  uint32_t dwHeight;
  uint32_t dwReserved[4];
};

struct AVISTREAMHEADER {  // the "strh" chunk
  uint32_t fccType;
  uint32_t fccHandler;
  uint32_t dwFlags;
  uint16_t wPriority;
  uint16_t wLanguage;
  uint32_t dwInitialFrames;
  uint32_t dwScale;
  uint32_t dwRate;
  uint32_t dwStart;
  uint32_t dwLength;
  uint32_t dwSuggestedBufferSize;
  uint32_t dwQuality;
  uint32_t dwSampleSize;
  int32_t rcFrame[4];
};

// Everything from "RIFF" to "movi": the header list with its one stream, then the opening of
// the movie list, whose frame chunks follow.
struct AVIFILEHEADER {
  uint32_t fccRiff;
  uint32_t dwRiffSize;  // bytes after this field to the end of the file
  uint32_t fccAvi;
  uint32_t fccHeaderList;
  uint32_t dwHeaderListSize;
  uint32_t fccHdrl;
  uint32_t fccAvih;
  uint32_t dwAvihSize;
  AVIMAINHEADER main;
  uint32_t fccStreamList;
  uint32_t dwStreamListSize;
  uint32_t fccStrl;
  uint32_t fccStrh;
  uint32_t dwStrhSize;
  AVISTREAMHEADER stream;
  uint32_t fccStrf;
  uint32_t dwStrfSize;
  tv::BitmapInfoHeader format;
  uint32_t fccMovieList;
  uint32_t dwMovieListSize;  // bytes after this field to the end of the last frame chunk
  uint32_t fccMovi;
};

struct AVIINDEXENTRY {  // one per frame in the "idx1" chunk
  uint32_t ckid;
  uint32_t dwFlags;
  uint32_t dwChunkOffset;  // from the "movi" identifier
  uint32_t dwChunkLength;
};

struct AVICHUNKHEADER {
  uint32_t ckid;
  uint32_t ckSize;
};
#pragma pack(pop)

static_assert(sizeof(AVIMAINHEADER) == 56);
static_assert(sizeof(AVISTREAMHEADER) == 64);
static_assert(sizeof(AVIINDEXENTRY) == 16);
static_assert(offsetof(AVIFILEHEADER, main) == 32);
static_assert(offsetof(AVIFILEHEADER, stream) == 108);
static_assert(offsetof(AVIFILEHEADER, format) == 180);
static_assert(offsetof(AVIFILEHEADER, dwMovieListSize) == 224);
static_assert(sizeof(AVIFILEHEADER) == 232);

}  // namespace output
