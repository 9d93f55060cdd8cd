#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error_text.h"
#include "tavro/platform.h"

class Arguments;

// Device numbers 0 .. kDeviceSlots - 1.
inline constexpr int32_t kDeviceSlots = 32;

// One camera handle for the length of a command, released on destruction (which also stores the
// camera's settings for the next run), with a message window of its own that receives the
// camera's notifications. Codes that initialisation left behind are printed as warnings.
class CameraSession {
 public:
  // For commands that look at all devices: the library's initial choice, device 0, whether
  // attached or not.
  CameraSession();
  // For commands that work on one camera: the device --device names, or else the first attached
  // one, selected with Tavro_SetDeviceNumber. Throws "no camera" when there is none.
  explicit CameraSession(const Arguments& arguments);
  ~CameraSession();
  CameraSession(const CameraSession&) = delete;
  CameraSession& operator=(const CameraSession&) = delete;

  uint32_t Handle() const { return m_handle; }
  // The window given to Tavro_Initialize: error codes and the end of a recording arrive there.
  HWND Window() const { return m_window; }
  int32_t Device() const { return m_device; }

  // Throws the failure of operation, with the codes the library recorded, unless succeeded.
  // unexplained says what went wrong when the library recorded no code.
  void Check(bool succeeded, std::string_view operation,
             std::string_view unexplained = kNoReasonRecorded) const;
  // The recorded codes, newest first; the history is empty afterwards.
  std::vector<int32_t> TakeErrors() const;

  // The name of the device, or none when no camera is attached there.
  std::optional<std::string> DeviceName(int32_t device) const;
  // A filter value (Tavro_GetFilterValue); name is for the message when it cannot be read.
  int32_t FilterValue(int32_t id, std::string_view name) const;

 private:
  // The first attached device, if any.
  std::optional<int32_t> FirstAttached() const;

  HWND m_window = nullptr;
  uint32_t m_handle = 0;
  int32_t m_device = 0;
};
