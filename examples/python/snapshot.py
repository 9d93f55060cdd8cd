#!/usr/bin/env python3
"""Takes one picture with the first attached camera and writes it as a PNG file, and the pixels
as a numpy file: snapshot.py [PICTURE.png [PIXELS.npy]]"""
import sys

import numpy as np

import tavro

picture_file = sys.argv[1] if len(sys.argv) > 1 else "snapshot.png"
pixels_file = sys.argv[2] if len(sys.argv) > 2 else "snapshot.npy"
try:
    with tavro.Camera() as cam:
        cam.color_mode = 24
        pixels = cam.snap(rgb=True)  # (height, width, 3) uint8, red-green-blue
        cam.save(picture_file)
except tavro.TavroError as error:
    sys.exit(f"snapshot: {error}")
np.save(pixels_file, pixels)
print(f"{picture_file}: {pixels.shape[1]} x {pixels.shape[0]}, mean red, green, blue",
      *(round(float(v), 1) for v in pixels.reshape(-1, 3).mean(axis=0)))
