#pragma once
#include <cstdint>

// The camera's picture settings, read by the processing pipeline on every frame and edited by the
// filter values, the stored settings and the image filter dialog. Plain 32-bit integers in this
// fixed order: the settings store and the dialog work on the block as a whole.
struct FILTERBLOCK {
  int32_t nBrightness;
  int32_t nContrast;
  int32_t nHue;
  int32_t nSaturation;
  int32_t nSharpness;
  int32_t nBayerGainRed;    // percent
  int32_t nBayerGainGreen;  // percent
  int32_t nBayerGainBlue;   // percent
  int32_t nGamma;
  int32_t nBayerMode;
  // The grey part, stored under its own key.
  int32_t nGrayMode;
  int32_t nGrayGainR;
  int32_t nGrayGainG1;
  int32_t nGrayGainG2;
  int32_t nGrayGainB;
  int32_t nGrayOffsetR;
  int32_t nGrayOffsetG1;
  int32_t nGrayOffsetG2;
  int32_t nGrayOffsetB;
  // Never stored: automatic white balance, its single-shot request (both flags set: balance one
  // frame, then clear all three) and the grey auto-gain frame counter.
  int32_t nBayerGainAuto;
  int32_t nBalanceOnce1;
  int32_t nBalanceOnce2;
  int32_t nGrayGainAuto;
  // Spare entries; with the four above they are the nine entries after nGrayOffsetB that are
  // cleared when no filter settings are stored.
  int32_t nSpare[5];
};
static_assert(sizeof(FILTERBLOCK) == 28 * sizeof(int32_t));
