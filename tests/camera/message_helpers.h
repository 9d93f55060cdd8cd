#pragma once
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

}  // namespace tavro::test
