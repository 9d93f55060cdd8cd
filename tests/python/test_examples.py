"""The Python examples run as a user runs them, on the simulated camera."""
import os
import subprocess
import sys

import numpy as np

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "python")


def run(script, *arguments, cwd):
    return subprocess.run([sys.executable, os.path.join(EXAMPLES, script), *arguments],
                          capture_output=True, text=True, timeout=120, cwd=cwd)


def test_snapshot_writes_the_picture_and_its_pixels(scratch):
    done = run("snapshot.py", "chart.png", "chart.npy", cwd=scratch)
    assert done.returncode == 0, done.stderr
    with open(os.path.join(scratch, "chart.png"), "rb") as picture:
        assert picture.read(4) == b"\x89PNG"
    pixels = np.load(os.path.join(scratch, "chart.npy"))
    assert pixels.shape == (1200, 1600, 3)
    # Red top left of the chart, in red-green-blue order.
    top_left = pixels[250:350, 350:450].reshape(-1, 3).mean(axis=0)
    assert top_left[0] > 2 * max(top_left[1], top_left[2])
    assert "1600 x 1200" in done.stdout


def test_live_statistics_prints_a_line_a_second_and_the_total(scratch):
    done = run("live_statistics.py", "2.5", cwd=scratch)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert len([line for line in lines if line.startswith("frame ")]) >= 1
    assert lines[-1].endswith(" 0 not handed over")


def test_the_readme_python_lines_work_as_written(scratch):
    with open(os.path.join(os.path.dirname(__file__), "..", "..", "README.md"),
              encoding="utf-8") as readme:
        section = readme.read().split("## From Python\n", 1)[1].split("\n## ", 1)[0]
    code = section.split("```python\n", 1)[1].split("```", 1)[0]
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          timeout=120, cwd=scratch)
    assert done.returncode == 0, done.stderr
    assert len(done.stdout.splitlines()) >= 10
    for name in ("snapshot.png", "clip.avi"):
        assert os.path.getsize(os.path.join(scratch, name)) > 0
