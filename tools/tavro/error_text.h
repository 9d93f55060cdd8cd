#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tool_failure.h"

// The library's error codes in words.
std::string_view ErrorName(int32_t code);
std::string_view ErrorMeaning(int32_t code);
// "ErrParameter (9): an argument is out of range, ..."
std::string DescribeError(int32_t code);

inline constexpr std::string_view kNoReasonRecorded = "the library recorded no reason";

// The failure of a camera operation, with each code the library recorded for it (newest first)
// in words, or unexplained when there is none. A device that is absent or held elsewhere means
// "no camera".
ToolFailure CameraFailure(std::string_view operation, const std::vector<int32_t>& codes,
                          std::string_view unexplained = kNoReasonRecorded);
