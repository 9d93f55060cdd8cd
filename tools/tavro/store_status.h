#pragma once
#include <string>

// The settings store the camera keeps its settings in between runs: where it is, and whether
// settings can be stored there now (with the system's reason when not).
struct StoreStatus {
  std::string path;  // empty when there is no place for it
  bool writable = false;
  std::string reason;  // why it cannot be written; empty when it can
};

StoreStatus ReadStoreStatus();

// "PATH (can be written)" or "PATH (cannot be written: REASON)".
std::string DescribeStore(const StoreStatus& store);
