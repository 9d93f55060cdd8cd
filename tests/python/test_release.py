"""The camera is released when a with block ends, also through an exception: another process
can then take it, and cannot while this one streams from it."""
import subprocess
import sys

import pytest

import tavro

# Another process takes the camera: a snapshot needs the device not held by anyone.
OTHER_PROCESS = """
import sys, tavro
try:
    with tavro.Camera() as cam:
        cam.snap()
except tavro.TavroError as error:
    print(*error.codes)
    sys.exit(3)
"""


def other_process_takes_the_camera():
    run = subprocess.run([sys.executable, "-c", OTHER_PROCESS], capture_output=True, text=True,
                         timeout=60)
    assert run.returncode in (0, 3), run.stderr
    return run.returncode == 0, run.stdout.strip()


def test_an_exception_leaving_the_with_block_releases_the_camera():
    with pytest.raises(RuntimeError):
        with tavro.Camera() as cam:
            frames = iter(cam.stream())
            next(frames)
            taken, codes = other_process_takes_the_camera()
            # Held by this process: the device is unavailable to the other one.
            assert not taken and "2" in codes.split()
            raise RuntimeError("the application failed")
    taken, _ = other_process_takes_the_camera()
    assert taken
    with pytest.raises(ValueError):
        cam.snap()


def test_the_module_lists_the_attached_camera():
    cameras = tavro.list_cameras()
    assert [c.device for c in cameras] == [0]
    assert cameras[0].name
