#pragma once

namespace tv::camsim {

// Registers the process's simulated cameras in the device name space, creating the simulator
// from the environment on first use. A picture scene that cannot be read is reported on the
// standard error stream and replaced by the moving chart.
void InstallSimulator();

}  // namespace tv::camsim
