"""A pytest plugin for the Python tests (tests/python, tests/gstreamer): every test process gets
its own settings store, shared device table and scratch folder (named after the process, which
scripts/check-leftovers relies on), the simulated camera at the sensor's timing, and a still
chart of four coloured quarters as the camera's scene."""
import os
import shutil
import tempfile

import pytest

SCRATCH = tempfile.mkdtemp(prefix=f"tavro-test-{os.getpid()}-")

# The chart, 160 x 120 (the sensor's 4:3, so it covers the sensor exactly): red top left, green
# top right, blue bottom left, white bottom right.
CHART_COLOURS = {"red": (255, 0, 0), "green": (0, 255, 0), "blue": (0, 0, 255),
                 "white": (255, 255, 255)}


def _write_chart(path):
    width, height = 160, 120
    rows = []
    for y in range(height):
        top = y < height // 2
        left_colour = CHART_COLOURS["red" if top else "blue"]
        right_colour = CHART_COLOURS["green" if top else "white"]
        rows.append(bytes(left_colour) * (width // 2) + bytes(right_colour) * (width // 2))
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height) + b"".join(rows))


CHART = os.path.join(SCRATCH, "chart.ppm")
_write_chart(CHART)
os.environ.update({
    "TAVRO_DRIVER": "sim",
    "TAVRO_SIM_DEVICES": "0",
    "TAVRO_SIM_RATE": "sensor",
    "TAVRO_SIM_SCENE": CHART,
    "TAVRO_REGISTRY": os.path.join(SCRATCH, "registry.sqlite"),
    "TAVRO_SHM_NAME": f"tavro-test-{os.getpid()}",
})


def pytest_sessionfinish(session, exitstatus):
    shutil.rmtree(SCRATCH, ignore_errors=True)


@pytest.fixture
def cam():
    import tavro
    with tavro.Camera() as camera:
        yield camera


@pytest.fixture
def scratch():
    return tempfile.mkdtemp(dir=SCRATCH)
