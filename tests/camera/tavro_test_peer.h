#pragma once
#include "camera/tavro.h"

// The parts of a camera, for tests that set a part's state before they drive the camera.
struct CTavroTestPeer {
  static ErrorReporter& Errors(CTavro& camera) { return camera.m_errors; }
};
