#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tavro/tavro518qx.h"

namespace acceptance {

// The codes the camera of handle recorded since the last call, oldest first, taken out of its
// history; checks that each was also posted to window, once and in the same order. Recording
// announcements waiting there are passed over.
inline std::vector<int32_t> RecordedCodes(uint32_t handle, HWND window) {
  std::vector<int32_t> recorded;
  for (int32_t code = Tavro_GetLastError(handle); code != 0; code = Tavro_GetLastError(handle)) {
    recorded.insert(recorded.begin(), code);
  }
  std::vector<int32_t> posted;
  TvMessage message{};
  while (TvPeekMessage(&message, window)) {
    // A recording's end is announced to the same window; it carries no code of its own.
    if (message.message == TAVRO_MSG_RECORD_DONE) continue;
    EXPECT_EQ(message.message, static_cast<uint32_t>(TAVRO_MSG_ERROR));
    posted.push_back(static_cast<int32_t>(message.lParam));
  }
  EXPECT_EQ(posted, recorded) << "every recorded code is posted once";
  return recorded;
}

}  // namespace acceptance
