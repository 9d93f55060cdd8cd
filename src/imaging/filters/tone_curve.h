#pragma once
#include "imaging/raster_kernel.h"

// Gamma, contrast and brightness in one pass over the picture: the tables of the three filters
// (gamma.h, contrast.h, brightness.h) composed in that order into one, which gives exactly what
// the filters give when run one after the other, for a third of the passes. A step at its neutral
// value is left out; with all three neutral the pixels are left alone. Parameter block: ToneBlock.
// The variants follow the filters' (GammaRgb24's limited exponent in ToneCurveRgb24); colour
// kernels change blue, green and red and leave a fourth byte or word alone.

extern const imaging::RasterKernel ToneCurve8;
extern const imaging::RasterKernel ToneCurve16;
extern const imaging::RasterKernel ToneCurveRgb24;
extern const imaging::RasterKernel ToneCurveRgb48;
