// tavro._core: the library's exports that the tavro package uses, in Python's types, plus the
// two things Python cannot do well itself: copying frames into numpy arrays and receiving live
// frames on a thread of its own. The package (tavro/__init__.py) turns results into exceptions.
// Calls that may wait (acquisition, files, dialogs, messages) let other Python threads run.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <tuple>

#include "frame_layout.h"
#include "frame_stream.h"
#include "tavro/platform.h"
#include "tavro/tavro518qx.h"

namespace py = pybind11;

namespace {

using Released = py::call_guard<py::gil_scoped_release>;

// Windows cross into Python as integers.
uintptr_t FromWindow(HWND window) { return reinterpret_cast<uintptr_t>(window); }
HWND ToWindow(uintptr_t window) { return reinterpret_cast<HWND>(window); }

// A snapshot: a later change of the capture window or colour mode does not reach a layout already
// taken. For an unknown handle the three getters give 0, 0 and -1, and FrameLayout::Of decides
// whether those make a layout.
std::optional<FrameLayout> CurrentLayout(uint32_t handle) {
  return FrameLayout::Of(Tavro_Width(handle), Tavro_Height(handle), Tavro_GetColorMode(handle));
}

// A numpy array of the layout's shape and sample type that owns pixels (rows packed).
py::array ArrayOwning(const FrameLayout& layout, std::unique_ptr<std::vector<uint8_t>> pixels) {
  // Rows come first, as numpy expects of images: width 640 and height 480 with three channels give
  // (480, 640, 3), with one channel (480, 640).
  std::vector<py::ssize_t> shape{layout.height, layout.width};
  if (layout.Channels() > 1) shape.push_back(layout.Channels());
  const py::dtype type =
      layout.SampleBytes() == 2 ? py::dtype::of<uint16_t>() : py::dtype::of<uint8_t>();
  // Ownership passes from the unique_ptr to the capsule, which frees the vector when the last
  // array that refers to it is gone. Because an owner is given, pybind11 uses the vector's memory
  // in place instead of copying it. This creates Python objects, so the caller must hold the GIL.
  std::vector<uint8_t>* memory = pixels.release();
  py::capsule owner(memory, [](void* p) { delete static_cast<std::vector<uint8_t>*>(p); });
  return py::array(type, shape, memory->data(), owner);
}

// One frame read and processed on the calling thread (Tavro_SnapShot), as an array; None with
// the library's error recorded when it fails.
py::object Snap(uint32_t handle, bool swapRedBlue) {
  const std::optional<FrameLayout> layout = CurrentLayout(handle);
  if (!layout) return py::none();
  std::vector<uint8_t> library(layout->LibraryBytes());
  auto pixels = std::make_unique<std::vector<uint8_t>>(layout->ArrayBytes());
  int32_t ok;
  {
    // Only plain C++ memory is touched in this block, so other Python threads can run during the
    // acquisition and the copy. The GIL is back before ArrayOwning creates Python objects.
    py::gil_scoped_release released;
    ok = Tavro_SnapShot(handle, library.data(), int32_t(library.size()), 1);
    if (ok == 1) layout->CopyOut(library.data(), pixels->data(), swapRedBlue);
  }
  if (ok != 1) return py::none();
  return ArrayOwning(*layout, std::move(pixels));
}

// The next message for window with the given id, waiting at most timeoutMs; (wParam, lParam) or
// None. Messages of other ids are taken from the queue and dropped.
std::optional<std::tuple<uintptr_t, intptr_t>> WaitMessage(uintptr_t window, uint32_t id,
                                                           int timeoutMs) {
  TvMessage message{};
  // Any result other than 1 ends the loop and gives None. The tuple is plain C++ and becomes a
  // Python object only after the binding's Released guard has taken the GIL back.
  while (TvGetMessage(&message, ToWindow(window), timeoutMs) == 1) {
    if (message.message == id) return std::make_tuple(message.wParam, message.lParam);
  }
  return std::nullopt;
}

std::optional<std::string> DeviceName(uint32_t handle, int32_t device) {
  char name[256] = {};
  if (Tavro_GetDeviceName(handle, device, name, sizeof name) != 1) return std::nullopt;
  return std::string(name);
}

// The library's result is not looked at: an unknown handle leaves the six variables alone, so
// Python gets six zeros.
std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t> CaptureWindow(uint32_t handle) {
  int32_t totalH = 0, startH = 0, width = 0, totalV = 0, startV = 0, height = 0;
  Tavro_GetCaptureWindowEx(handle, &totalH, &startH, &width, &totalV, &startV, &height);
  return {totalH, startH, width, totalV, startV, height};
}

// (value, ok) of a reading that reports its success through a pointer.
template <int32_t (*Read)(uint32_t, int32_t*)>
std::tuple<int32_t, bool> Reading(uint32_t handle) {
  // ok must start at 0, since an unknown handle returns 0 without writing it. Python then gets (0,
  // False), which differs from a successful reading of 0, (0, True).
  int32_t ok = 0;
  const int32_t value = Read(handle, &ok);
  return {value, ok == 1};
}

std::tuple<int32_t, bool> FilterValue(uint32_t handle, int32_t id) {
  int32_t ok = 0;
  const int32_t value = Tavro_GetFilterValue(handle, id, &ok);
  return {value, ok == 1};
}

std::optional<uint32_t> RegGetDword(const std::string& key, const std::string& name) {
  uint32_t value = 0;
  if (TvRegGetDword(key.c_str(), name.c_str(), &value) != 1) return std::nullopt;
  return value;
}

void BindStream(py::module_& m) {
  py::class_<FrameStream>(m, "FrameStream")
      .def(py::init([](uint32_t handle, bool swapRedBlue) -> std::unique_ptr<FrameStream> {
             const std::optional<FrameLayout> layout = CurrentLayout(handle);
             // pybind11 turns a null pointer from a factory into a TypeError, so Python never
             // holds a stream without a layout.
             if (!layout) return nullptr;
             return std::make_unique<FrameStream>(handle, *layout, swapRedBlue);
           }),
           py::arg("handle"), py::arg("rgb"))
      .def("start", &FrameStream::Start, Released())
      .def("stop", &FrameStream::Stop, Released())
      .def("problem", &FrameStream::Problem)
      .def("not_handed_over", &FrameStream::NotHandedOver)
      .def(
          "next",
          [](FrameStream& stream, int timeoutMs) -> py::object {
            // Declared outside the block so that the frame outlives it: the wait runs without the
            // GIL, the array is built with it.
            std::optional<StreamedFrame> frame;
            {
              py::gil_scoped_release released;
              frame = stream.Next(timeoutMs);
            }
            if (!frame) return py::none();
            // Only pixels is moved from, so the other fields can be read in whatever order the
            // arguments are evaluated. A rateTenths of 299 becomes 29.9 frames/s.
            return py::make_tuple(ArrayOwning(stream.Layout(), std::move(frame->pixels)),
                                  frame->number, frame->timestamp, frame->rateTenths / 10.0);
          },
          py::arg("timeout_ms"));
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The 518QX camera library's exports for the tavro package.";
  m.def("create_message_window", [] { return FromWindow(TvCreateMessageWindow()); });
  m.def("destroy_window", [](uintptr_t window) { return TvDestroyWindow(ToWindow(window)); });
  m.def("wait_message", &WaitMessage, Released());
  m.def("reg_get_dword", &RegGetDword);
  m.def("reg_set_dword", [](const std::string& key, const std::string& name, uint32_t value) {
    return TvRegSetDword(key.c_str(), name.c_str(), value) == 1;
  });

  m.def(
      "initialize", [](uintptr_t window) { return Tavro_Initialize(ToWindow(window)); },
      Released());
  // Releasing can destroy the camera on this thread, which joins its workers, so the GIL is given
  // up meanwhile.
  m.def("release", &Tavro_Release, Released());
  m.def("last_error", &Tavro_GetLastError);
  m.def("device_name", &DeviceName);
  m.def("set_device_number", &Tavro_SetDeviceNumber, Released());
  m.def("camera_info", [](uint32_t handle) -> py::object {
    CAMERAINFO info{};
    info.nSize = sizeof info;
    if (Tavro_GetCameraInfo(handle, &info) != 1) return py::none();
    return py::make_tuple(info.nSensorWidth, info.nSensorHeight, info.nMinGlobalGain,
                          info.nMaxGlobalGain, info.nMinExposure, info.nMaxExposure);
  });

  m.def("width", &Tavro_Width);
  m.def("height", &Tavro_Height);
  m.def("color_mode", &Tavro_GetColorMode);
  m.def("set_color_mode", &Tavro_SetColorMode, Released());
  m.def("capture_window", &CaptureWindow);
  // After the handle it takes totalH, startH, width, totalV, startV and height, the order in which
  // capture_window returns them.
  m.def("set_capture_window", &Tavro_SetCaptureWindowEx, Released());
  m.def("exposure_us", &Reading<Tavro_GetRealExposureTime>);
  m.def("set_exposure_us", &Tavro_SetRealExposureTime, Released());
  m.def("mirror_h", &Tavro_GetMirrorH);
  m.def("mirror_v", &Tavro_GetMirrorV);
  m.def("set_mirror_h", &Tavro_SetMirrorH, Released());
  m.def("set_mirror_v", &Tavro_SetMirrorV, Released());
  m.def("filter_value", &FilterValue);
  m.def("set_filter_value", &Tavro_SetFilterValue, Released());

  // No Released here: Snap creates Python objects and gives up the GIL itself around the
  // acquisition.
  m.def("snap", &Snap, py::arg("handle"), py::arg("rgb"));
  m.def("stop_preview", &Tavro_StopPreview, Released());
  m.def(
      "save_image",
      [](uint32_t handle, const std::string& path, int32_t format) {
        // path is a C++ copy made before the GIL is released, so its characters stay valid for the
        // whole call.
        return Tavro_SaveImage(handle, path.c_str(), format);
      },
      Released());
  m.def(
      "record",
      [](uint32_t handle, const std::string& path, int32_t milliseconds) {
        // The final 0 is showWindow.
        return Tavro_Record(handle, path.c_str(), milliseconds, 0);
      },
      Released());
  m.def(
      "camera_dialog", [](uint32_t handle) { return Tavro_SetCameraDlg(handle, nullptr); },
      Released());
  m.def(
      "analog_dialog", [](uint32_t handle) { return Tavro_SetAnalogDlg(handle, nullptr); },
      Released());
  m.def(
      "image_dialog", [](uint32_t handle) { return Tavro_SetImageDlg(handle, nullptr); },
      Released());
  BindStream(m);

  // Exported so that Python can pass it to wait_message as the id.
  m.attr("MSG_RECORD_DONE") = TAVRO_MSG_RECORD_DONE;
}
