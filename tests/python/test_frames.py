"""Snapshots: every colour mode's array shape, sample type, value range and a chart colour at a
known place, in both channel orders; mirrors; still files."""
import os

import numpy as np
import pytest

import tavro

# Places inside the chart's four quarters, as fractions of the frame's width and height.
PLACES = {"red": (0.25, 0.25), "green": (0.75, 0.25), "blue": (0.25, 0.75), "white": (0.75, 0.75)}

# bits per pixel: (dims, dtype, channels, largest sample)
MODES = {
    8: (2, np.uint8, 1, 255),
    16: (2, np.uint16, 1, 1023),
    24: (3, np.uint8, 3, 255),
    32: (3, np.uint8, 4, 255),
    48: (3, np.uint16, 3, 1023),
    64: (3, np.uint16, 4, 1023),
}


def patch(picture, colour):
    """The mean of a 16 x 16 patch around the colour's place, per channel."""
    fx, fy = PLACES[colour]
    y, x = int(picture.shape[0] * fy), int(picture.shape[1] * fx)
    return picture[y - 8:y + 8, x - 8:x + 8].reshape(256, -1).mean(axis=0)


def dominant(pixel, channel):
    """True when channel is well above both other colour channels."""
    others = [pixel[c] for c in range(3) if c != channel]
    return pixel[channel] > 2 * max(others) + 10


@pytest.mark.parametrize("bits", sorted(MODES))
def test_every_colour_mode_gives_its_shape_type_and_the_chart(cam, bits):
    dims, dtype, channels, largest = MODES[bits]
    cam.color_mode = bits
    assert cam.color_mode == bits
    picture = cam.snap()
    expected_shape = (cam.height, cam.width) + ((channels,) if channels > 1 else ())
    assert picture.shape == expected_shape and picture.ndim == dims
    assert picture.dtype == dtype
    assert picture.flags["C_CONTIGUOUS"]
    colour_part = picture if channels == 1 else picture[..., :3]
    assert int(colour_part.max()) <= largest
    # The white quarter is near the top of the range: the 16-bit modes carry 10 bits, not 8.
    assert patch(picture, "white")[:3].min() > largest // 2
    if channels == 1:
        assert patch(picture, "white")[0] > 2 * patch(picture, "blue")[0]
        return
    blue_green_red = {"blue": 0, "green": 1, "red": 2}
    for colour, channel in blue_green_red.items():
        assert dominant(patch(picture, colour), channel), (colour, patch(picture, colour))
    swapped = cam.snap(rgb=True)
    assert swapped.shape == picture.shape and swapped.dtype == picture.dtype
    for colour, channel in {"red": 0, "green": 1, "blue": 2}.items():
        assert dominant(patch(swapped, colour), channel), (colour, patch(swapped, colour))


def test_the_array_is_a_new_one_for_every_snapshot(cam):
    cam.color_mode = 24
    first = cam.snap()
    kept = first.copy()
    second = cam.snap()
    second[:] = 0
    assert np.array_equal(first, kept)


def test_mirrors_turn_the_chart_over(cam):
    cam.color_mode = 24
    cam.mirror_h = True
    assert cam.mirror_h
    mirrored = cam.snap(rgb=True)
    assert dominant(patch(mirrored, "green"), 0)  # red now on the right
    cam.mirror_h = False
    cam.mirror_v = True
    assert cam.mirror_v
    flipped = cam.snap(rgb=True)
    assert dominant(patch(flipped, "blue"), 0)  # red now at the bottom


def test_capture_window_sets_the_frame_size_and_place(cam):
    cam.color_mode = 24
    cam.capture_window = (800, 0, 640, 480)
    assert cam.capture_window == (800, 0, 640, 480)
    assert (cam.width, cam.height) == (640, 480)
    picture = cam.snap(rgb=True)
    assert picture.shape == (480, 640, 3)
    # The window lies in the green quarter.
    centre = picture[230:250, 310:330].reshape(400, 3).mean(axis=0)
    assert dominant(centre, 1)


def test_exposure_and_gain_read_back(cam):
    cam.exposure_us = 20000
    assert abs(cam.exposure_us - 20000) < 100
    cam.gain = 700
    assert cam.gain == 700 == cam.filters.global_gain


@pytest.mark.parametrize("name, value", [("gamma", 120), ("brightness", -30), ("hue", 360),
                                         ("bayer_gain_red", 400), ("gray_offset_b", -255)])
def test_filter_values_by_name(cam, name, value):
    setattr(cam.filters, name, value)
    assert getattr(cam.filters, name) == value
    low, high = tavro.Filters.range(name)
    assert low <= value <= high


def test_unknown_filter_name_is_an_attribute_error(cam):
    with pytest.raises(AttributeError):
        cam.filters.gama = 120


@pytest.mark.parametrize("name, magic", [("picture.png", b"\x89PNG"), ("picture.bmp", b"BM"),
                                         ("picture.jpg", b"\xff\xd8"), ("picture.tif", b"II")])
def test_save_takes_the_format_from_the_extension(cam, scratch, name, magic):
    cam.color_mode = 24
    cam.snap()
    path = os.path.join(scratch, name)
    cam.save(path)
    with open(path, "rb") as written:
        assert written.read(len(magic)) == magic


def test_save_with_a_format_and_an_unknown_extension(cam, scratch):
    cam.snap()
    path = os.path.join(scratch, "picture.data")
    with pytest.raises(ValueError):
        cam.save(path)
    cam.save(path, format="png")
    with open(path, "rb") as written:
        assert written.read(4) == b"\x89PNG"


def test_the_clock_mode_is_stored_for_the_next_camera(cam):
    assert cam.clock == 2
    cam.clock = 1
    with tavro.Camera() as next_camera:
        assert next_camera.clock == 1
        # The camera opened with the stored clock still takes pictures.
        assert next_camera.snap() is not None
