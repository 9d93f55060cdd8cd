/*
 * Turns the camera's frame announcements into a queue of packed images that a consumer takes at
 * its own pace. A receiver thread reads the message window, fetches each announced image into a
 * staging buffer and copies it into a buffer from a fixed pool; Next passes that buffer to the
 * caller and refills the pool. The buffer lists, the end state and the loss count are shared under
 * m_lock, while the staging buffer and frame numbering belong to the receiver.
 */
#include "frame_stream.h"

#include <chrono>
#include <ctime>

namespace {

// How long the receiver waits for a message before it looks at the stop flag again.
constexpr int kReceivePollMs = 50;

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

FrameStream::FrameStream(uint32_t handle, FrameLayout layout, bool swapRedBlue)
    : m_handle(handle),
      m_layout(layout),
      m_swapRedBlue(swapRedBlue),
      m_staging(layout.LibraryBytes()) {
  for (std::size_t i = 0; i < kPoolSize; ++i)
    m_free.push_back(std::make_unique<std::vector<uint8_t>>(m_layout.ArrayBytes()));
}

FrameStream::~FrameStream() { Stop(); }

bool FrameStream::Start() {
  m_window = TvCreateMessageWindow();
  if (!m_window) return false;
  // With no buffer given, the messages only announce frames; Deliver fetches the pixels itself.
  if (Tavro_CallBackPreview(m_handle, m_window, nullptr, 0, 1) != 1) {
    TvDestroyWindow(m_window);
    m_window = nullptr;
    return false;
  }
  m_started = true;
  m_receiver = std::thread([this] { Receive(); });
  return true;
}

void FrameStream::Stop() {
  if (!m_started) return;
  m_started = false;
  m_stop = true;
  // The receiver uses both the window and the camera, so it must have finished before either is
  // shut down.
  m_receiver.join();
  Tavro_StopPreview(m_handle);
  TvDestroyWindow(m_window);
  m_window = nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  m_ended = true;
  m_filled.notify_all();
}

void FrameStream::Receive() {
  TvMessage message{};
  while (!m_stop) {
    if (TvGetMessage(&message, m_window, kReceivePollMs) != 1) continue;
    if (message.message != TAVRO_MSG_FRAME) continue;
    if (message.wParam == 0) {
      std::lock_guard<std::mutex> hold(m_lock);
      m_problem = int32_t(message.lParam);
      m_ended = true;
      m_filled.notify_all();
      // m_started stays set here, so Stop still joins the thread and stops the preview.
      return;
    }
    // The record stays unchanged until the camera's next announcement: read it first.
    const FRAMEINFO info = *reinterpret_cast<const FRAMEINFO*>(message.wParam);
    const double timestamp = MonotonicSeconds();
    const uint64_t dropped = TvGetDroppedMessageCount(m_window);
    // The drop count is cumulative: going from 3 to 5 means two missed, and m_announced rises by
    // 3, leaving a visible gap in the frame numbers.
    const uint64_t missed = dropped - m_droppedSeen;
    m_droppedSeen = dropped;
    m_announced += missed + 1;
    Deliver(info, missed, timestamp);
  }
}

void FrameStream::Deliver(const FRAMEINFO& info, uint64_t missed, double timestamp) {
  std::unique_ptr<std::vector<uint8_t>> pixels;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_notHandedOver += missed;
    // With every buffer waiting in m_ready, the new frame is counted and skipped, so a slow
    // consumer never blocks the receiver.
    if (m_free.empty()) {
      ++m_notHandedOver;
      return;
    }
    pixels = std::move(m_free.back());
    m_free.pop_back();
  }
  const bool copied = info.nWidth == m_layout.width && info.nHeight == m_layout.height &&
                      Tavro_GetImage(m_handle, m_staging.data(), int32_t(m_staging.size()), 1) == 1;
  if (copied) m_layout.CopyOut(m_staging.data(), pixels->data(), m_swapRedBlue);
  std::lock_guard<std::mutex> hold(m_lock);
  if (!copied) {
    ++m_notHandedOver;
    m_free.push_back(std::move(pixels));
    return;
  }
  m_ready.push_back(StreamedFrame{std::move(pixels), m_announced, timestamp, info.nFrameRate});
  m_filled.notify_all();
}

std::optional<StreamedFrame> FrameStream::Next(int timeoutMs) {
  std::unique_lock<std::mutex> hold(m_lock);
  // Frames already queued are still returned after the end; nothing comes back only on a timeout
  // or once the queue is drained.
  m_filled.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                    [this] { return !m_ready.empty() || m_ended; });
  if (m_ready.empty()) return std::nullopt;
  StreamedFrame frame = std::move(m_ready.front());
  m_ready.pop_front();
  // The frame's memory is the caller's from now on; the pool gets a new buffer in its place.
  hold.unlock();
  // Allocated without the lock, so Deliver need not wait for it.
  auto replacement = std::make_unique<std::vector<uint8_t>>(m_layout.ArrayBytes());
  hold.lock();
  m_free.push_back(std::move(replacement));
  return frame;
}

int32_t FrameStream::Problem() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_problem;
}

uint64_t FrameStream::NotHandedOver() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_notHandedOver;
}
