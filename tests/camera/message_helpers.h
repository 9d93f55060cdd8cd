#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tavro/platform.h"

namespace tavro::test {

// Every message waiting for window (null: the calling thread's queue), oldest first.
inline std::vector<TvMessage> TakeMessages(HWND window) {
  std::vector<TvMessage> messages;
  TvMessage message{};
  while (TvPeekMessage(&message, window)) messages.push_back(message);
  return messages;
}

// A message-only window, destroyed with the object.
class MessageWindow {
 public:
  MessageWindow() : window_(TvCreateMessageWindow()) {}
  ~MessageWindow() { TvDestroyWindow(window_); }
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// The codes camera recorded since the last call, oldest first, taken out of its history; checks
// that each was also posted to window, once and in the same order.
template <typename Camera>
std::vector<int32_t> RecordedCodes(Camera& camera, HWND window) {
  std::vector<int32_t> recorded;
  for (int32_t code = camera.TakeLastError(); code != 0; code = camera.TakeLastError()) {
    recorded.insert(recorded.begin(), code);
  }
  std::vector<int32_t> posted;
  for (const TvMessage& message : TakeMessages(window)) {
    EXPECT_EQ(message.message, 0x8003u);
    posted.push_back(static_cast<int32_t>(message.lParam));
  }
  EXPECT_EQ(posted, recorded) << "every recorded code is posted once";
  return recorded;
}

}  // namespace tavro::test
