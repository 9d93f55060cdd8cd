"""Recording returns with the file finished; the dialogs run (and, headless, are cancelled at
once); the help texts are there."""
import os
import subprocess
import sys
import time

import pytest

import tavro


def test_record_returns_when_the_file_is_finished(cam, scratch):
    cam.capture_window = (0, 0, 320, 240)
    path = os.path.join(scratch, "clip.avi")
    frames = cam.record(path, 1.0)
    assert frames > 0
    with open(path, "rb") as avi:
        header = avi.read(64)
    assert header[:4] == b"RIFF" and header[8:12] == b"AVI "
    riff_size = int.from_bytes(header[4:8], "little")
    assert riff_size + 8 == os.path.getsize(path)
    # The camera is idle again.
    assert cam.snap() is not None


@pytest.mark.parametrize("kind", ["camera", "analog", "image"])
def test_a_dialog_without_a_display_is_cancelled_at_once(kind):
    script = f"import tavro\nwith tavro.Camera() as cam:\n    cam.dialog({kind!r})\n"
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    started = time.monotonic()
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         env=env, timeout=60)
    assert run.returncode == 0, run.stderr
    assert time.monotonic() - started < 30
    printed = (run.stdout + run.stderr).strip().splitlines()
    assert len(printed) == 1


def test_an_unknown_dialog_is_refused(cam):
    with pytest.raises(ValueError):
        cam.dialog("colour")


def test_help_shows_the_documentation():
    text = subprocess.run([sys.executable, "-c", "import tavro; help(tavro)"],
                          capture_output=True, text=True, env={**os.environ, "PAGER": "cat"},
                          timeout=60).stdout
    for words in ("uint16", "10 significant bits", "class Camera", "snap(self, rgb", "stream(self, count",
                  "TavroError"):
        assert words in text
