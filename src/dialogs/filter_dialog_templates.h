#pragma once
#include <cstdint>

#include "dialogs/slider_row.h"
#include "imaging/filter_block.h"
#include "platform/dialog/dialog.h"

// The image filter dialog's templates and the controls its code addresses: a host with the tab
// control and three buttons, an "Image Filter" page and a "Gray Filter" page. The two pages are
// dialogs of their own, so the ids they have in common (the "Once" button, the "All frames" box,
// the Bayer Mode buttons) do not clash.
namespace dialogs {

// Host.
inline constexpr int kFilterHostJapanese = 102;
inline constexpr int kFilterHostEnglish = 108;
inline constexpr int kFilterDefaultButton = 3;

// Pages.
inline constexpr int kImageFilterPageJapanese = 103;
inline constexpr int kImageFilterPageEnglish = 107;
inline constexpr int kGrayFilterPageJapanese = 113;
inline constexpr int kGrayFilterPageEnglish = 112;
// Both pages: white balance (image page) or grey auto-gain (grey page), once and on all frames.
inline constexpr int kOnceButton = 2074;
inline constexpr int kAllFramesBox = 1035;
// Both pages: the Bayer Mode buttons for BayerMode 0 to 3.
inline constexpr int kBayerModeButtons[4] = {1030, 1031, 1032, 1033};
// Grey page: the Filter mode buttons for GrayMode 0 to 2.
inline constexpr int kGrayModeButtons[3] = {1046, 1047, 1048};

// A row of a page and the value of the filter block it shows.
struct FilterRow {
  const char* label;
  SliderRow controls;
  int32_t FILTERBLOCK::*value;
};

// The image page's rows; row i is enabled by enable flag i.
inline constexpr int kImageFilterRowCount = 9;
inline constexpr FilterRow kImageFilterRows[kImageFilterRowCount] = {
    {"&Brightness", {2001, 2002, 2004, -255, 255, 64}, &FILTERBLOCK::nBrightness},
    {"&Contrast", {2011, 2012, 2014, -127, 127, 32}, &FILTERBLOCK::nContrast},
    {"&Hue", {2021, 2022, 2024, -360, 360, 90}, &FILTERBLOCK::nHue},
    {"&Saturation", {2031, 2032, 2034, -255, 255, 64}, &FILTERBLOCK::nSaturation},
    {"Shar&pness", {2041, 2042, 2044, 0, 30, 4}, &FILTERBLOCK::nSharpness},
    {"&R Gain", {2051, 2052, 2054, 0, 400, 32}, &FILTERBLOCK::nBayerGainRed},
    {"&G Gain", {2061, 2062, 2063, 0, 400, 32}, &FILTERBLOCK::nBayerGainGreen},
    {"&B Gain", {2071, 2072, 2073, 0, 400, 32}, &FILTERBLOCK::nBayerGainBlue},
    {"&Gamma", {2081, 2082, 2084, 0, 200, 32}, &FILTERBLOCK::nGamma},
};

// The grey page's rows: the four gains (group "Gain"), then the four offsets (group "Offset").
inline constexpr int kGrayFilterRowCount = 8;
inline constexpr FilterRow kGrayFilterRows[kGrayFilterRowCount] = {
    {"Red", {2100, 2101, 2102, 0, 400, 32}, &FILTERBLOCK::nGrayGainR},
    {"Green1", {2103, 2104, 2105, 0, 400, 32}, &FILTERBLOCK::nGrayGainG1},
    {"Green2", {2106, 2107, 2108, 0, 400, 32}, &FILTERBLOCK::nGrayGainG2},
    {"Blue", {2109, 2110, 2111, 0, 400, 32}, &FILTERBLOCK::nGrayGainB},
    {"Red", {2112, 2113, 2114, 0, 400, 32}, &FILTERBLOCK::nGrayOffsetR},
    {"Green1", {2115, 2116, 2117, 0, 400, 32}, &FILTERBLOCK::nGrayOffsetG1},
    {"Green2", {2118, 2119, 2120, 0, 400, 32}, &FILTERBLOCK::nGrayOffsetG2},
    {"Blue", {2121, 2122, 2123, 0, 400, 32}, &FILTERBLOCK::nGrayOffsetB},
};

// The templates of the system's language: Japanese or English.
const tv::DialogTemplate& FilterHostTemplate(bool japanese);
const tv::DialogTemplate& ImageFilterPageTemplate(bool japanese);
const tv::DialogTemplate& GrayFilterPageTemplate(bool japanese);

}  // namespace dialogs
