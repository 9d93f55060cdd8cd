"""The element tavrosrc as gst-inspect-1.0 and gst-launch-1.0 show it: its properties, 30 PNG
pictures of the chart, a compressed recording, the colour mode a caps filter asks for."""
import glob
import json
import os
import subprocess

import numpy as np
import pytest
from PIL import Image

# A window on the sensor's centre: its four quarters show the chart's four colours.
WINDOW = "window-x=640 window-y=480 window-width=320 window-height=240"
QUARTERS = {"red": (80, 60), "green": (240, 60), "blue": (80, 180), "white": (240, 180)}


def launch(pipeline, timeout=120):
    run = subprocess.run(["gst-launch-1.0", "-q", *pipeline.split()], capture_output=True,
                         text=True, timeout=timeout)
    assert run.returncode == 0, run.stdout + run.stderr
    return run


def near(rgb, colour):
    """True when the red-green-blue pixel is the chart's colour: its channels high where the
    colour has them, low elsewhere."""
    wanted = {"red": (1, 0, 0), "green": (0, 1, 0), "blue": (0, 0, 1), "white": (1, 1, 1)}[colour]
    return all((value > 128) == bool(on) for value, on in zip(rgb, wanted))


def test_inspect_lists_the_element_and_its_properties():
    run = subprocess.run(["gst-inspect-1.0", "tavrosrc"], capture_output=True, text=True,
                         timeout=60)
    assert run.returncode == 0, run.stderr
    for words in ("518QX camera source", "GstPushSrc", "device", "color-mode", "window-x",
                  "window-width", "exposure-us", "gain", "gamma", "brightness", "gray-offset-b",
                  "stats", "GRAY8", "GRAY16_LE", "BGR", "BGRx", "BGRA64_LE"):
        assert words in run.stdout, words


def test_thirty_png_pictures_show_the_chart(scratch):
    launch(f"tavrosrc num-buffers=30 {WINDOW} ! videoconvert ! pngenc ! "
           f"multifilesink location={scratch}/frame%02d.png")
    pictures = sorted(glob.glob(os.path.join(scratch, "frame*.png")))
    assert len(pictures) == 30
    for path in pictures:
        rgb = np.asarray(Image.open(path).convert("RGB"))
        assert rgb.shape == (240, 320, 3)
        for colour, (x, y) in QUARTERS.items():
            patch = rgb[y - 8:y + 8, x - 8:x + 8].reshape(-1, 3).mean(axis=0)
            assert near(patch, colour), (path, colour, patch)


def test_a_compressed_recording_has_its_frame_count_and_size(scratch):
    # vp8enc and webmmux come with gstreamer1.0-plugins-good.
    path = os.path.join(scratch, "clip.webm")
    launch(f"tavrosrc num-buffers=30 {WINDOW} ! videoconvert ! vp8enc deadline=1 ! webmmux ! "
           f"filesink location={path}")
    probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                            "-show_entries", "stream=codec_name,width,height,nb_read_frames",
                            "-of", "json", path], capture_output=True, text=True, timeout=60)
    assert probe.returncode == 0, probe.stderr
    stream = json.loads(probe.stdout)["streams"][0]
    assert stream["codec_name"] == "vp8"
    assert (stream["width"], stream["height"]) == (320, 240)
    assert int(stream["nb_read_frames"]) == 30


# format: bytes per pixel, reader of one pixel's blue-green-red (or grey) from the raw frame
FORMATS = {
    "GRAY8": 1,
    "GRAY16_LE": 2,
    "BGR": 3,
    "BGRx": 4,
    "BGRA64_LE": 8,
}


@pytest.mark.parametrize("format", sorted(FORMATS))
def test_a_caps_filter_picks_the_colour_mode(scratch, format):
    path = os.path.join(scratch, "frames.raw")
    run = launch(f"tavrosrc num-buffers=2 {WINDOW} ! video/x-raw,format={format} ! "
                 f"filesink location={path}")
    pixel = FORMATS[format]
    stride = (320 * pixel + 3) // 4 * 4
    data = np.fromfile(path, dtype=np.uint8)
    assert data.size == 2 * stride * 240
    rows = data[:stride * 240].reshape(240, stride)[:, :320 * pixel]
    wide = format in ("GRAY16_LE", "BGRA64_LE")
    samples = rows.view("<u2") if wide else rows
    top = 65535 if wide else 255
    if format.startswith("GRAY"):
        grey = samples.reshape(240, 320)
        # The 16-bit format holds the camera's 10 bits at the top of each word.
        assert grey[180, 240] > top // 2 > grey[60, 80] // 2
        if wide:
            assert np.all(grey % 64 == 0)
        return
    channels = samples.reshape(240, 320, -1)
    for colour, (x, y) in QUARTERS.items():
        blue, green, red = channels[y, x, :3] * 255.0 / top
        assert near((red, green, blue), colour), (format, colour, channels[y, x])
    if format == "BGRA64_LE":
        assert np.all(channels[..., 3] == 0xFFFF)


def test_a_colour_mode_property_fixes_the_format():
    run = subprocess.run(["gst-launch-1.0", "tavrosrc", "num-buffers=1", "color-mode=8", "!",
                          "video/x-raw,format=BGR", "!", "fakesink"], capture_output=True,
                         text=True, timeout=60)
    assert run.returncode != 0
    assert "not-negotiated" in run.stdout + run.stderr
