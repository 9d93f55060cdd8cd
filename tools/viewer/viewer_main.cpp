// tavro-viewer: the camera's live picture with its dialogs, snapshots and recordings.
#include <gtk/gtk.h>

#include <cstdio>

#include "tavro/platform.h"
#include "tavro/tavro518qx.h"
#include "viewer_window.h"

int main(int argc, char** argv) {
  // GTK first: the library's display backend then works on this program's main loop.
  gtk_init(&argc, &argv);
  const HWND appWindow = TvCreateMessageWindow();
  const uint32_t camera = Tavro_Initialize(appWindow);
  if (camera == 0) {
    std::fputs("tavro-viewer: no camera\n", stderr);
    return 1;
  }
  int status = 0;
  {
    ViewerWindow viewer(camera, appWindow);
    g_signal_connect(viewer.Widget(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(viewer.Widget());
    gtk_main();
  }
  if (Tavro_Release(camera) != 1) status = 1;
  TvDestroyWindow(appWindow);
  return status;
}
