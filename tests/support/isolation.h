#pragma once
#include <string>

namespace tavro::test {

// The temporary directory this test process owns (settings store and scratch files live here).
const std::string& ProcessTempDir();

// Gives the calling process a fresh settings store and shared device table of its own by setting
// TAVRO_REGISTRY and TAVRO_SHM_NAME. Child processes inherit them unless they set their own.
void IsolateProcess();

}  // namespace tavro::test
