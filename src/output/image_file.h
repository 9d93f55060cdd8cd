#pragma once
#include <cstdint>

class CDibImage;

namespace output {

// Format codes of WriteImageFile. The file name's extension plays no part.
enum ImageFileFormat : int32_t {
  kImageFileBmp = 0,      // bitmap file at the image's own depth
  kImageFileRaw = 1,      // the pixel memory as it stands, rows padded, no header
  kImageFileJpeg100 = 2,  // progressive JPEG, quality 100
  kImageFileJpeg70 = 3,   // quality 70
  kImageFileJpeg20 = 4,   // quality 20
  kImageFilePng = 5,      // PNG, 16 bits per channel for 16, 48 and 64-bit images
  kImageFileTiff = 6,     // uncompressed TIFF, one strip
};

}  // namespace output

// Saves image (8, 16, 24, 32, 48 or 64 bits per pixel; stored row 0 is the top of the picture)
// as name in the given format, replacing an existing file. 1 on success; 0 for a null or empty
// image, another depth, an unknown format code (negative ones included), a file another handle
// holds, or when the file cannot be written whole. The file is written under a temporary name
// beside name and takes name only once whole (tv::FileReplacement): a failed save leaves no
// partial file behind, and an existing file as it was.
// significantBits is the sample width of 16-bit channels; the conversions are those of the
// camera's 10-bit samples (taken to 8 bits by >> 2, spread over 16 bits by << 6).
int WriteImageFile(const char* name, const CDibImage* image, int32_t format, int significantBits);
