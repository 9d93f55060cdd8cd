/* The smallest use of the camera library: open the camera, take one frame into memory, save it
 * as a PNG and release the camera.
 *
 *   example_snapshot [FILE.png]      (default snapshot.png)
 *
 * Without hardware, run it on the simulated camera: TAVRO_DRIVER=sim example_snapshot */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "tavro/tavro518qx.h"

/* Prints every error code the camera recorded, newest first. */
static void PrintErrors(uint32_t camera, const char *what) {
  int32_t code;
  fprintf(stderr, "%s failed\n", what);
  while ((code = Tavro_GetLastError(camera)) != 0) fprintf(stderr, "  error code %d\n", code);
}

int main(int argc, char **argv) {
  const char *file = argc > 1 ? argv[1] : "snapshot.png";
  int result = EXIT_FAILURE;

  /* No window of our own: errors are still recorded for Tavro_GetLastError. */
  uint32_t camera = Tavro_Initialize(NULL);
  if (camera == 0) return EXIT_FAILURE;

  /* 24-bit colour; every row of the frame is padded to a multiple of 4 bytes. */
  if (!Tavro_SetColorMode(camera, 24)) {
    PrintErrors(camera, "Tavro_SetColorMode");
  } else {
    int32_t width = Tavro_Width(camera), height = Tavro_Height(camera);
    int32_t stride = (width * 3 + 3) & ~3;
    uint8_t *frame = malloc((size_t)stride * height);
    if (frame == NULL) {
      fprintf(stderr, "out of memory\n");
    } else if (!Tavro_SnapShot(camera, frame, stride * height, 1)) {
      PrintErrors(camera, "Tavro_SnapShot");
    } else if (!Tavro_SaveImage(camera, file, 5)) { /* 5: PNG */
      PrintErrors(camera, "Tavro_SaveImage");
    } else {
      /* frame holds the picture too, top row first, pixels in blue, green, red order. */
      printf("%s: %d x %d, top left pixel (blue, green, red) = %u, %u, %u\n", file, width, height,
             frame[0], frame[1], frame[2]);
      result = EXIT_SUCCESS;
    }
    free(frame);
  }
  Tavro_Release(camera);
  return result;
}
