"""The 518QX camera from Python: numpy frames, live streams, still images and recordings.

    import tavro
    with tavro.Camera() as cam:          # the first attached camera
        cam.color_mode = 24
        picture = cam.snap(rgb=True)      # (height, width, 3) uint8, red-green-blue
        for frame in cam.stream(seconds=2):
            print(frame.number, frame.timestamp, frame.rate, frame.array.mean())

Pixel arrays have their rows top first and no padding. Colour modes (bits per pixel) and the
arrays they give:

    8   (h, w)     uint8   grey, 0..255
    16  (h, w)     uint16  grey, 10 significant bits (0..1023, the low bits of each word)
    24  (h, w, 3)  uint8   blue, green, red
    32  (h, w, 4)  uint8   blue, green, red and a fourth byte as the library writes it
    48  (h, w, 3)  uint16  blue, green, red, 10 significant bits each (low bits)
    64  (h, w, 4)  uint16  blue, green, red, fourth word; 10 significant bits each (low bits)

With rgb=True the first and third channels change places (red, green, blue[, fourth]).

Every failure of the library raises TavroError with the library's code (TavroError.code), its
name and its words.
"""
from __future__ import annotations

import os
import time
from dataclasses import dataclass
from typing import Iterator, List, Optional, Tuple

import numpy as np

from . import _core

__all__ = ["TavroError", "Camera", "Frame", "Stream", "Filters", "CameraEntry", "list_cameras",
           "ERRORS", "FILTERS", "COLOR_MODES"]

# The library's error codes: name and meaning.
ERRORS = {
    1: ("ErrNotAvailable", "no device object, wrong acquisition mode, missing image, I/O failed"),
    2: ("ErrDeviceUnavailable",
        "device not present, held by another application, not selectable"),
    3: ("ErrThreadCreate", "a worker thread or its event cannot be created"),
    4: ("ErrWindowOrPreset", "preview window or context not created, or no such capture preset"),
    5: ("ErrResource", "out of a resource, buffer or record too small, no image data"),
    6: ("ErrDeviceAccess", "register access refused, or the continuous transfer cannot start"),
    7: ("ErrCaptureWindow", "invalid capture window (position, size, sub-sampling)"),
    8: ("ErrAcquisition", "acquisition cannot start, or a frame cannot be read or copied"),
    9: ("ErrParameter", "argument out of range, or a required pointer or name missing"),
    11: ("ErrNotSupported", "not supported by this camera model"),
    12: ("ErrFile", "file not opened, or a wide file name not convertible"),
    13: ("ErrStreamStopped", "the continuous transfer stopped or delivered no frame in time"),
}

# Filter values by attribute name: (identifier, smallest, largest accepted value). BayerGainAuto
# takes any value and stores it as 0 or 1; the colour gains of this sensor accept only 0.
FILTERS = {
    "brightness": (1, -255, 255),
    "contrast": (2, -127, 127),
    "hue": (3, -360, 360),
    "saturation": (4, -255, 255),
    "sharpness": (5, 0, 30),
    "bayer_gain_rgb": (6, -2**31, 2**31 - 1),
    "bayer_gain_red": (7, 0, 400),
    "bayer_gain_green": (8, 0, 400),
    "bayer_gain_blue": (9, 0, 400),
    "bayer_gain_auto": (10, -2**31, 2**31 - 1),
    "gamma": (11, 0, 200),
    "bayer_mode": (12, 0, 3),
    "global_gain": (13, 0, 1023),
    "color_gain_red": (14, 0, 0),
    "color_gain_green1": (15, 0, 0),
    "color_gain_green2": (16, 0, 0),
    "color_gain_blue": (17, 0, 0),
    "exposure_time": (18, 2, 1252),
    "gray_mode": (19, 0, 2),
    "gray_gain_r": (20, 0, 255),
    "gray_gain_g1": (21, 0, 255),
    "gray_gain_g2": (22, 0, 255),
    "gray_gain_b": (23, 0, 255),
    "gray_offset_r": (24, -255, 255),
    "gray_offset_g1": (25, -255, 255),
    "gray_offset_g2": (26, -255, 255),
    "gray_offset_b": (27, -255, 255),
    "gray_gain_auto": (28, 0, 1),
}

# Colour modes as bits per pixel, with the significant bits the library reports for each.
COLOR_MODES = {8: 8, 16: 10, 24: 24, 32: 32, 48: 42, 64: 58}

# Still-image formats by name and by file extension.
_IMAGE_FORMATS = {"bmp": 0, "raw": 1, "jpeg": 2, "png": 5, "tiff": 6}
_EXTENSIONS = {".bmp": "bmp", ".raw": "raw", ".jpg": "jpeg", ".jpeg": "jpeg", ".png": "png",
               ".tif": "tiff", ".tiff": "tiff"}

# Where the library keeps a camera's stored video settings, read when a camera is opened.
_SETTINGS_KEY = "Software\\Halvern\\Tavro518QXRQTSdk\\Camera_{:02d}"

_DEVICE_SLOTS = 32
_POLL_MS = 100
# A recording's end message comes after its time; this much longer is allowed for it.
_RECORD_SLACK_S = 10.0


class TavroError(Exception):
    """A failure of the camera library.

    code: the library's error code (see ERRORS), 0 when the library recorded none;
    name: the code's name, e.g. "ErrParameter"; words: what the code means;
    codes: every code the library recorded for the failure, newest first.
    """

    def __init__(self, operation: str, codes: List[int]):
        self.operation = operation
        self.codes = list(codes)
        self.code = self.codes[0] if self.codes else 0
        self.name, self.words = ERRORS.get(self.code, ("", "no error code was recorded"))
        super().__init__(f"{operation}: {self.name or 'error'} ({self.code}): {self.words}")


def _drain(handle: int) -> List[int]:
    """The camera's recorded error codes, newest first, taken from its history."""
    codes = []
    while True:
        code = _core.last_error(handle)
        if code == 0:
            return codes
        codes.append(code)


def _raise_if(failed: bool, handle: int, operation: str) -> None:
    """Raises TavroError with the camera's recorded codes when failed; clears them either way."""
    codes = _drain(handle)
    if failed:
        raise TavroError(operation, codes)


@dataclass(frozen=True)
class CameraEntry:
    """An attached camera: its device number and name."""
    device: int
    name: str


def list_cameras() -> List[CameraEntry]:
    """The attached cameras, by device number."""
    window = _core.create_message_window()
    handle = _core.initialize(window)
    try:
        if handle == 0:
            raise TavroError("opening the library", [])
        found = []
        for device in range(_DEVICE_SLOTS):
            name = _core.device_name(handle, device)
            if name is not None:
                found.append(CameraEntry(device, name))
        _raise_if(False, handle, "")
        return found
    finally:
        if handle:
            _core.release(handle)
        _core.destroy_window(window)


@dataclass
class Frame:
    """One frame of a stream: the caller's own array and where it came from.

    array: pixels as described in the module's help; number: the frame's place in the stream,
    from 1 (a frame that was not handed over leaves a gap); timestamp: when the library announced
    it, seconds of time.monotonic(); rate: the camera's measured frame rate, frames per second.
    """
    array: np.ndarray
    number: int
    timestamp: float
    rate: float

    def __array__(self, dtype=None):
        return self.array if dtype is None else self.array.astype(dtype)


class Stream:
    """Live frames of a camera; see Camera.stream. Iterate over it; close() (or leaving a
    with block, or breaking out of a for loop over Camera.stream(...)) stops the camera."""

    def __init__(self, camera: "Camera", count: Optional[int], seconds: Optional[float],
                 rgb: bool):
        if count is not None and count < 0:
            raise ValueError("count must not be negative")
        if seconds is not None and seconds < 0:
            raise ValueError("seconds must not be negative")
        self._camera = camera
        self._count = count
        self._seconds = seconds
        self._delivered = 0
        self._core = _core.FrameStream(camera._handle, rgb)
        if not self._core.start():
            _raise_if(True, camera._handle, "starting the stream")
        self._started_at = time.monotonic()
        camera._streams.append(self)

    @property
    def not_handed_over(self) -> int:
        """Frames the camera delivered that the stream could not hand over in time (the caller
        was behind by more than a few frames, or the frame's announcement was overtaken)."""
        return self._core.not_handed_over()

    @property
    def delivered(self) -> int:
        """Frames handed over so far."""
        return self._delivered

    def __iter__(self) -> Iterator[Frame]:
        return self

    def __next__(self) -> Frame:
        while True:
            if self._count is not None and self._delivered >= self._count:
                break
            if self._seconds is not None and time.monotonic() - self._started_at >= self._seconds:
                break
            taken = self._core.next(_POLL_MS)
            if taken is not None:
                self._delivered += 1
                return Frame(*taken)
            problem = self._core.problem()
            if problem:
                self.close()
                raise TavroError("streaming", [problem])
        self.close()
        raise StopIteration

    def close(self) -> None:
        """Stops the camera's live video; frames already handed over stay the caller's."""
        self._core.stop()
        if self in self._camera._streams:
            self._camera._streams.remove(self)
            _raise_if(False, self._camera._handle, "")

    def __enter__(self) -> "Stream":
        return self

    def __exit__(self, *exc) -> None:
        self.close()


class Filters:
    """The camera's filter values by name (see FILTERS for names and ranges), e.g.
    cam.filters.gamma = 120. A value outside its range raises TavroError (ErrParameter)."""

    def __init__(self, camera: "Camera"):
        object.__setattr__(self, "_camera", camera)

    def __dir__(self):
        return list(FILTERS)

    def __getattr__(self, name: str) -> int:
        if name not in FILTERS:
            raise AttributeError(f"no filter value named {name!r}")
        handle = self._camera._live_handle()
        value, ok = _core.filter_value(handle, FILTERS[name][0])
        _raise_if(not ok, handle, f"reading {name}")
        return value

    def __setattr__(self, name: str, value: int) -> None:
        if name not in FILTERS:
            raise AttributeError(f"no filter value named {name!r}")
        handle = self._camera._live_handle()
        ok = _core.set_filter_value(handle, FILTERS[name][0], int(value))
        _raise_if(ok != 1, handle, f"setting {name} to {value}")

    @staticmethod
    def range(name: str) -> Tuple[int, int]:
        """The smallest and largest value the library accepts for the filter value name."""
        _, low, high = FILTERS[name]
        return low, high


def _flag_property(read, write, what: str, doc: str) -> property:
    """A camera property that is on or off, read and written by the two calls."""
    def get(camera: "Camera") -> bool:
        return bool(read(camera._live_handle()))

    def set(camera: "Camera", on: bool) -> None:
        camera._check(write(camera._live_handle(), int(bool(on))) == 1, f"setting {what}")

    return property(get, set, doc=doc)


class Camera:
    """A 518QX camera, released by close() or at the end of a with block (also when an
    exception leaves it).

    device: the device number (0 to 31); None opens the first attached camera.
    """

    def __init__(self, device: Optional[int] = None):
        self._streams: List[Stream] = []
        self._window = _core.create_message_window()
        self._handle = _core.initialize(self._window)
        if self._handle == 0:
            _core.destroy_window(self._window)
            raise TavroError("opening the camera", [])
        try:
            _raise_if(False, self._handle, "")
            if device is None:
                attached = list_cameras()
                if not attached:
                    raise TavroError("opening the first attached camera", [2])
                device = attached[0].device
            ok = _core.set_device_number(self._handle, int(device))
            _raise_if(ok != 1, self._handle, f"selecting device {device}")
        except BaseException:
            self.close()
            raise
        self.device = int(device)
        self.filters = Filters(self)

    # -- life -------------------------------------------------------------------------------
    def close(self) -> None:
        """Stops every stream and releases the camera; a second close does nothing."""
        for stream in list(self._streams):
            stream.close()
        if self._handle:
            _core.release(self._handle)
            self._handle = 0
            _core.destroy_window(self._window)

    def __enter__(self) -> "Camera":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __del__(self):
        if getattr(self, "_handle", 0):
            self.close()

    def _live_handle(self) -> int:
        if not self._handle:
            raise ValueError("the camera is closed")
        return self._handle

    def _check(self, ok: bool, operation: str) -> None:
        _raise_if(not ok, self._handle, operation)

    # -- settings ---------------------------------------------------------------------------
    @property
    def color_mode(self) -> int:
        """Bits per pixel of the frames: 8, 16, 24, 32, 48 or 64 (see the module's help)."""
        significant = _core.color_mode(self._live_handle())
        for bits, reported in COLOR_MODES.items():
            if reported == significant:
                return bits
        raise TavroError("reading the colour mode", [])

    @color_mode.setter
    def color_mode(self, bits: int) -> None:
        self._check(_core.set_color_mode(self._live_handle(), int(bits)) == 1,
                    f"setting colour mode {bits}")

    @property
    def significant_bits(self) -> int:
        """Significant bits per pixel of the colour mode: 8, 10, 24, 32, 42 or 58."""
        return _core.color_mode(self._live_handle())

    @property
    def width(self) -> int:
        """Frame width in pixels (the capture window's)."""
        return _core.width(self._live_handle())

    @property
    def height(self) -> int:
        """Frame height in pixels (the capture window's)."""
        return _core.height(self._live_handle())

    @property
    def capture_window(self) -> Tuple[int, int, int, int]:
        """(x, y, width, height) of the part of the 1600 x 1200 sensor that frames show."""
        _, x, width, _, y, height = _core.capture_window(self._live_handle())
        return x, y, width, height

    @capture_window.setter
    def capture_window(self, window: Tuple[int, int, int, int]) -> None:
        x, y, width, height = (int(v) for v in window)
        handle = self._live_handle()
        before = _core.capture_window(handle)
        total_h, _, _, total_v, _, _ = before
        if _core.set_capture_window(handle, total_h, x, width, total_v, y, height) != 1:
            # The library keeps a refused window stored (every start would fail with it): the
            # camera goes back to the window it had.
            operation = f"setting the capture window {x},{y},{width},{height}"
            codes = _drain(handle)
            _core.set_capture_window(handle, *before)
            _drain(handle)
            raise TavroError(operation, codes)

    @property
    def exposure_us(self) -> int:
        """Exposure time in microseconds (the sensor takes it in whole lines)."""
        handle = self._live_handle()
        value, ok = _core.exposure_us(handle)
        self._check(ok, "reading the exposure time")
        return value

    @exposure_us.setter
    def exposure_us(self, microseconds: int) -> None:
        self._check(_core.set_exposure_us(self._live_handle(), int(microseconds)) == 1,
                    f"setting the exposure time to {microseconds} us")

    @property
    def gain(self) -> int:
        """Sensor global gain, 0 to 1023."""
        return self.filters.global_gain

    @gain.setter
    def gain(self, value: int) -> None:
        self.filters.global_gain = value

    mirror_h = _flag_property(_core.mirror_h, _core.set_mirror_h, "the horizontal mirror",
                              "Frames mirrored left to right.")
    mirror_v = _flag_property(_core.mirror_v, _core.set_mirror_v, "the vertical mirror",
                              "Frames mirrored top to bottom.")

    @property
    def clock(self) -> int:
        """The sensor's stored readout clock mode (0, 1 or 2). It is applied when a camera of
        this device number is opened, so a new value takes effect with the next Camera."""
        value = _core.reg_get_dword(_SETTINGS_KEY.format(self.device), "Clock")
        return 2 if value is None else value

    @clock.setter
    def clock(self, mode: int) -> None:
        if int(mode) not in (0, 1, 2):
            raise TavroError(f"setting clock mode {mode}", [9])
        if not _core.reg_set_dword(_SETTINGS_KEY.format(self.device), "Clock", int(mode)):
            raise TavroError(f"storing clock mode {mode}", [])

    # -- frames -----------------------------------------------------------------------------
    def snap(self, rgb: bool = False) -> np.ndarray:
        """One frame, read now, as a new array of the colour mode's shape and type (see the
        module's help); rgb=True gives colour channels in red-green-blue order. Not while a
        stream runs."""
        handle = self._live_handle()
        picture = _core.snap(handle, bool(rgb))
        self._check(picture is not None, "taking a snapshot")
        return picture

    def stream(self, count: Optional[int] = None, seconds: Optional[float] = None,
               rgb: bool = False) -> Iterator[Frame]:
        """Live frames, each a Frame with the caller's own array (a later frame never changes
        one handed out), until count frames were handed over or seconds have passed (neither:
        until the iteration stops). Stopping the iteration stops the camera. Keep the result in
        a with block to read Stream.not_handed_over afterwards:

            with cam.stream(seconds=3) as frames:
                for frame in frames: ...
            print(frames.not_handed_over)
        """
        self._live_handle()
        return _Iteration(Stream(self, count, seconds, bool(rgb)))

    def save(self, path: str | os.PathLike, format: Optional[str] = None) -> None:
        """Writes the last frame to path as "bmp", "raw", "jpeg", "png" or "tiff"; without
        format, from the file's extension."""
        path = os.fspath(path)
        if format is None:
            format = _EXTENSIONS.get(os.path.splitext(path)[1].lower())
            if format is None:
                raise ValueError(f"no image format known for {path!r}: give format=")
        if format not in _IMAGE_FORMATS:
            raise ValueError(f"unknown image format {format!r}; known: {', '.join(_IMAGE_FORMATS)}")
        handle = self._live_handle()
        if _core.save_image(handle, path, _IMAGE_FORMATS[format]) != 1:
            # A file that cannot be written is refused without a recorded code.
            raise TavroError(f"saving {path}", _drain(handle) or [12])

    def record(self, path: str | os.PathLike, seconds: float) -> int:
        """Records an uncompressed AVI file of seconds and returns when the file is finished,
        with the number of frames in it."""
        path = os.fspath(path)
        handle = self._live_handle()
        milliseconds = int(round(seconds * 1000))
        if milliseconds <= 0:
            raise ValueError("seconds must be positive")
        self._check(_core.record(handle, path, milliseconds) == 1, f"recording {path}")
        try:
            done = _core.wait_message(self._window, _core.MSG_RECORD_DONE,
                                      milliseconds + int(_RECORD_SLACK_S * 1000))
        finally:
            if not self._streams:
                _core.stop_preview(handle)
        if done is None:
            raise TavroError(f"recording {path}: no end of the recording came", [])
        frames, failure = done
        _raise_if(False, handle, "")
        if failure:
            raise TavroError(f"recording {path}", [failure])
        return frames

    def dialog(self, kind: str) -> None:
        """Runs one of the library's dialogs, "camera", "analog" or "image", until it is closed.
        Without a display the dialog is cancelled at once (the library says so on one line)."""
        calls = {"camera": _core.camera_dialog, "analog": _core.analog_dialog,
                 "image": _core.image_dialog}
        if kind not in calls:
            raise ValueError(f"unknown dialog {kind!r}; known: camera, analog, image")
        self._check(calls[kind](self._live_handle()) == 1, f"running the {kind} dialog")


def _frames_until_closed(stream: Stream) -> Iterator[Frame]:
    try:
        yield from stream
    finally:
        stream.close()


class _Iteration:
    """Camera.stream's result: iterates over the stream and stops it when the iteration ends,
    also when the loop is left early (the generator refers to the stream only, so it goes, and
    stops the stream, as soon as the loop lets go of it); a with block gives the Stream itself."""

    def __init__(self, stream: Stream):
        self.stream = stream
        self._frames = _frames_until_closed(stream)

    def __iter__(self) -> Iterator[Frame]:
        return self._frames

    def __next__(self) -> Frame:
        return next(self._frames)

    def __enter__(self) -> Stream:
        return self.stream

    def __exit__(self, *exc) -> None:
        self._frames.close()
        self.stream.close()
