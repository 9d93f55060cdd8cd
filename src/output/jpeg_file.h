#pragma once

class CDibImage;

// Writes an 8-bit (grey) or 24-bit (blue, green, red) image as a JPEG at the given quality with
// baseline-compatible tables, progressive when asked. The picture's top row is the image's last
// row in memory. 1, or 0 for another depth or when the file cannot be written; an error inside
// the JPEG library fails the call and prints nothing.
int WriteJpegFile(const char* name, const CDibImage& image, int quality, bool progressive);
