"""Live frames: at the sensor's rate every frame is handed over, each the caller's own array;
leaving the loop stops the camera; a caller that falls behind gets the loss counted."""
import time

import numpy as np
import pytest

import tavro


def test_three_seconds_at_the_sensor_rate_hand_over_every_frame(cam):
    cam.color_mode = 24
    frames = []
    started = time.monotonic()
    with cam.stream(seconds=3) as stream:
        for frame in stream:
            frames.append((frame, frame.array.copy()))
    elapsed = time.monotonic() - started
    assert stream.not_handed_over == 0
    numbers = [frame.number for frame, _ in frames]
    assert numbers == list(range(1, len(frames) + 1))
    stamps = [frame.timestamp for frame, _ in frames]
    assert all(a < b for a, b in zip(stamps, stamps[1:]))
    assert started <= stamps[0] and stamps[-1] <= started + elapsed
    # The camera's own measurement agrees with the count: no frame went unannounced.
    rate = frames[-1][0].rate
    assert rate > 1
    assert abs(len(frames) - rate * 3) <= max(3, 0.15 * rate * 3)
    # Every array is still the frame it was when handed over.
    for frame, copy in frames:
        assert frame.array.shape == (cam.height, cam.width, 3)
        assert np.array_equal(frame.array, copy)
    assert frames[0][0].array is not frames[1][0].array


def test_count_ends_the_stream_and_the_camera_is_free_again(cam):
    cam.color_mode = 8
    frames = list(cam.stream(count=5))
    assert [f.number for f in frames] == [1, 2, 3, 4, 5]
    assert frames[0].array.shape == (cam.height, cam.width)
    # A snapshot is refused while live video runs: the stream has stopped.
    assert cam.snap().shape == (cam.height, cam.width)


def test_leaving_the_loop_stops_the_stream(cam):
    for frame in cam.stream():
        break
    assert frame.number == 1
    assert cam.snap() is not None


def test_snapshot_during_a_stream_is_refused(cam):
    with cam.stream() as stream:
        next(iter(stream))
        with pytest.raises(tavro.TavroError) as failure:
            cam.snap()
        assert failure.value.code == 1
    cam.snap()


def test_a_caller_that_falls_behind_gets_the_frames_counted(cam):
    cam.capture_window = (0, 0, 320, 240)
    with cam.stream(seconds=2.5) as stream:
        for frame in stream:
            if frame.number == 1:
                time.sleep(1.5)
    assert stream.not_handed_over > 0
    # The frames after the pause carry their real numbers: the gap shows the loss.
    assert frame.number == stream.delivered + stream.not_handed_over


def test_closing_the_camera_stops_its_stream():
    camera = tavro.Camera()
    stream = camera.stream()
    next(iter(stream))
    camera.close()
    with tavro.Camera() as again:
        assert again.snap() is not None
