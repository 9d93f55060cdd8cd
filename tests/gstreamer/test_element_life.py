"""The element in an application's pipeline: timestamps on the pipeline clock, statistics, and
a stop and restart that release and reopen the camera."""
import subprocess
import sys
import time

import gi
import pytest

gi.require_version("Gst", "1.0")
from gi.repository import Gst  # noqa: E402

Gst.init(None)

# Another process takes the camera: a snapshot needs the device not held by anyone.
OTHER_PROCESS = """
import sys, tavro
try:
    with tavro.Camera() as cam:
        cam.snap()
except tavro.TavroError as error:
    sys.exit(3)
"""


def other_process_takes_the_camera():
    run = subprocess.run([sys.executable, "-c", OTHER_PROCESS], capture_output=True, text=True,
                         timeout=60)
    assert run.returncode in (0, 3), run.stderr
    return run.returncode == 0


def run_pipeline(pipeline, buffers):
    """Plays the pipeline until buffers frames reached its appsink; the buffers' timestamps."""
    sink = pipeline.get_by_name("sink")
    stamps = []
    assert pipeline.set_state(Gst.State.PLAYING) != Gst.StateChangeReturn.FAILURE
    while len(stamps) < buffers:
        sample = sink.emit("try-pull-sample", 10 * Gst.SECOND)
        assert sample is not None, "no frame came"
        stamps.append(sample.get_buffer().pts)
    return stamps


@pytest.fixture
def pipeline():
    pipeline = Gst.parse_launch("tavrosrc name=camera window-width=320 window-height=240 ! "
                                "appsink name=sink max-buffers=100 sync=false")
    yield pipeline
    pipeline.set_state(Gst.State.NULL)


def test_buffers_carry_increasing_pipeline_times_and_the_statistics_count(pipeline):
    stamps = run_pipeline(pipeline, 20)
    assert all(a < b for a, b in zip(stamps, stamps[1:]))
    clock = pipeline.get_clock()
    running = clock.get_time() - pipeline.get_base_time()
    assert 0 <= stamps[0] < stamps[-1] <= running
    stats = pipeline.get_by_name("camera").get_property("stats")
    assert stats.get_value("delivered") >= 20
    assert stats.get_value("lost") == 0


def test_stopping_releases_the_camera_and_playing_again_reopens_it(pipeline):
    run_pipeline(pipeline, 3)
    assert not other_process_takes_the_camera()
    pipeline.set_state(Gst.State.NULL)
    assert other_process_takes_the_camera()
    stamps = run_pipeline(pipeline, 3)
    assert len(stamps) == 3
    assert not other_process_takes_the_camera()


def test_a_camera_that_is_not_there_fails_the_start():
    pipeline = Gst.parse_launch("tavrosrc device=7 ! fakesink")
    try:
        assert pipeline.set_state(Gst.State.PLAYING) == Gst.StateChangeReturn.FAILURE
        message = pipeline.get_bus().timed_pop_filtered(5 * Gst.SECOND, Gst.MessageType.ERROR)
        assert message is not None
        assert "error 2" in message.parse_error()[1]
    finally:
        pipeline.set_state(Gst.State.NULL)


def test_frames_that_downstream_did_not_take_in_time_are_counted_lost():
    pipeline = Gst.parse_launch("tavrosrc name=camera window-width=320 window-height=240 ! "
                                "appsink name=sink max-buffers=1 sync=false")
    try:
        run_pipeline(pipeline, 1)
        # Nobody takes frames for a while: the element waits to push one, the camera goes on.
        time.sleep(1.5)
        run_pipeline(pipeline, 5)
        stats = pipeline.get_by_name("camera").get_property("stats")
        assert stats.get_value("lost") > 0
    finally:
        pipeline.set_state(Gst.State.NULL)
