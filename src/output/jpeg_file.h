#pragma once

class CDibImage;

// Writes an image of any of the library's depths as a JPEG at the given quality with
// baseline-compatible tables, progressive when asked; stored row 0 is the top of the picture.
// Grey pictures stay grey; 16-bit samples and 48 or 64-bit colour are taken to 8 bits by their
// top eight of ten bits, and the fourth byte of 32-bit pixels is left out. 1, or 0 for another
// depth or when the file cannot be written; an error inside the JPEG library fails the call and
// prints nothing.
int WriteJpegFile(const char* name, const CDibImage& image, int quality, bool progressive);
