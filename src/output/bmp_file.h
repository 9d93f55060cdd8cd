#pragma once

class CDibImage;

// Writes image as a bitmap file: 14-byte file header, the image's own 40-byte header, for 8 bits
// the 256-entry colour table of its bitmap, then its pixel memory as it stands (rows in memory
// order, padding included). 1, or 0 when the file cannot be opened or written whole.
int WriteBmpFile(const CDibImage& image, const char* name);
