"""Failures raise TavroError with the library's code, its name and its words, and change
nothing."""
import pytest

import tavro


@pytest.mark.parametrize("name, value", [("gamma", 201), ("sharpness", -1),
                                         ("exposure_time", 1), ("exposure_time", 1253),
                                         ("color_gain_red", 5), ("bayer_gain_red", 401),
                                         ("global_gain", 1024)])
def test_a_filter_value_out_of_range_raises_with_code_and_words(cam, name, value):
    before = getattr(cam.filters, name)
    with pytest.raises(tavro.TavroError) as failure:
        setattr(cam.filters, name, value)
    error = failure.value
    assert error.code == 9
    assert error.name == "ErrParameter"
    assert error.words == "argument out of range, or a required pointer or name missing"
    assert "ErrParameter" in str(error) and error.words in str(error)
    assert getattr(cam.filters, name) == before


def test_an_invalid_colour_mode_raises(cam):
    with pytest.raises(tavro.TavroError) as failure:
        cam.color_mode = 12
    assert failure.value.code == 9
    assert cam.color_mode in tavro.COLOR_MODES


def test_an_invalid_capture_window_raises(cam):
    before = cam.capture_window
    with pytest.raises(tavro.TavroError) as failure:
        cam.capture_window = (1500, 0, 640, 480)
    assert failure.value.code == 7 and failure.value.name == "ErrCaptureWindow"
    # The refused window is not kept: the camera still takes pictures with the one it had.
    assert cam.capture_window == before
    assert cam.snap().shape[:2] == (before[3], before[2])


def test_a_device_that_is_not_attached_raises():
    with pytest.raises(tavro.TavroError) as failure:
        tavro.Camera(device=5)
    assert failure.value.code == 2
    assert failure.value.words == tavro.ERRORS[2][1]


def test_a_file_that_cannot_be_written_raises(cam):
    cam.snap()
    with pytest.raises(tavro.TavroError) as failure:
        cam.save("/nonexistent-folder/picture.png")
    assert failure.value.code == 12


def test_every_code_of_the_library_has_a_name_and_words():
    assert sorted(tavro.ERRORS) == [1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13]
    for name, words in tavro.ERRORS.values():
        assert name.startswith("Err") and words


def test_a_closed_camera_is_refused(cam):
    cam.close()
    with pytest.raises(ValueError):
        cam.snap()


def test_a_clock_mode_outside_zero_to_two_raises(cam):
    with pytest.raises(tavro.TavroError) as failure:
        cam.clock = 3
    assert failure.value.code == 9
