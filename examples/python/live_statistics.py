#!/usr/bin/env python3
"""Live video from the first attached camera with a line of statistics per second: frames
handed over, their rate, the camera's own rate, the mean and the brightest grey level, and the
frames that could not be handed over in time: live_statistics.py [SECONDS]"""
import sys

import tavro

seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 5.0
try:
    with tavro.Camera() as cam:
        cam.color_mode = 8
        frames_this_second, second_started = 0, None
        with cam.stream(seconds=seconds) as stream:
            for frame in stream:
                if second_started is None:
                    second_started = frame.timestamp
                frames_this_second += 1
                if frame.timestamp - second_started >= 1.0:
                    elapsed = frame.timestamp - second_started
                    print(f"frame {frame.number}: {frames_this_second / elapsed:.1f} frames/s "
                          f"(camera {frame.rate:.1f}), mean {frame.array.mean():.1f}, "
                          f"brightest {frame.array.max()}, "
                          f"not handed over {stream.not_handed_over}", flush=True)
                    frames_this_second, second_started = 0, frame.timestamp
        print(f"{stream.delivered} frames, {stream.not_handed_over} not handed over")
except tavro.TavroError as error:
    sys.exit(f"live_statistics: {error}")
except KeyboardInterrupt:
    sys.exit(130)
