// Live frames of one camera, each copied into memory of its own for the caller.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "frame_layout.h"
#include "tavro/tavro518qx.h"

// A frame copied out of the library, owned by whoever takes it.
struct StreamedFrame {
  std::unique_ptr<std::vector<uint8_t>> pixels;  // FrameLayout::ArrayBytes(), rows packed
  uint64_t number = 0;                           // 1 for the stream's first announced frame
  double timestamp = 0;                          // CLOCK_MONOTONIC seconds when it was announced
  int32_t rateTenths = 0;                        // the camera's measured rate, tenths of a frame/s
};

// Starts preview with frame announcements to a window of its own and, on a receiver thread,
// copies each announced frame with Tavro_GetImage (which copies under the library's frame lock,
// so a copy is never torn by the next frame) into a free buffer of a small pool. The caller
// takes the filled buffers in order. A frame that finds no free buffer (the caller is behind),
// or whose announcement the window's queue replaced by a newer one, is counted as not handed
// over, and the frame numbers skip it.
class FrameStream {
 public:
  static constexpr std::size_t kPoolSize = 8;

  FrameStream(uint32_t handle, FrameLayout layout, bool swapRedBlue);
  ~FrameStream();
  FrameStream(const FrameStream&) = delete;
  FrameStream& operator=(const FrameStream&) = delete;

  // Starts preview; false with the library's error recorded when it does not start.
  bool Start();
  // The next frame, waiting at most timeoutMs; nothing when none came or the stream ended.
  std::optional<StreamedFrame> Next(int timeoutMs);
  // Ends the receiver and the preview; the camera's buffers are the library's own again. Safe to
  // call twice.
  void Stop();
  // The frame problem code that ended the stream, 0 while it runs.
  int32_t Problem();
  uint64_t NotHandedOver();
  const FrameLayout& Layout() const { return m_layout; }

 private:
  void Receive();
  void Deliver(const FRAMEINFO& info, uint64_t missed, double timestamp);

  const uint32_t m_handle;
  const FrameLayout m_layout;
  const bool m_swapRedBlue;
  HWND m_window = nullptr;
  // The receiver thread's own: the library's padded copy, the announcement counters.
  std::vector<uint8_t> m_staging;
  uint64_t m_announced = 0;
  uint64_t m_droppedSeen = 0;
  // Under m_lock: the pool, the filled frames, the counters the caller reads and the end.
  std::mutex m_lock;
  std::condition_variable m_filled;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> m_free;
  std::deque<StreamedFrame> m_ready;
  uint64_t m_notHandedOver = 0;
  int32_t m_problem = 0;
  bool m_ended = false;
  // Set by Stop on the caller's thread, polled by the receiver between messages.
  std::atomic<bool> m_stop{false};
  std::thread m_receiver;
  bool m_started = false;  // the caller's thread only
};
