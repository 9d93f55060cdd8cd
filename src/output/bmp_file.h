#pragma once

class CDibImage;

// Writes image as a bitmap file: 14-byte file header, the image's own 40-byte header, for 8 bits
// the 256-entry grey ramp as colour table, then its rows from the last stored one to stored row
// 0, padding included: the header's positive height says bottom-up, and stored row 0 is the top
// of the picture. 1, or 0 when the file cannot be opened or written whole.
int WriteBmpFile(const CDibImage& image, const char* name);
