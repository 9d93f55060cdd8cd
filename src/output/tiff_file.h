#pragma once

class CDibImage;

// Writes image as an uncompressed TIFF in one strip without row padding, the picture's top row
// (stored row 0) first: grey for 8 and 16 bits, RGB for 24 and 48, RGB plus a fourth sample for 32
// and 64; 16-bit channels are written as 16-bit samples shifted left by 6. 1 when the strip and
// the directory were written, else 0; the library's messages are not printed.
int WriteTiffFile(const char* name, const CDibImage& image);
