/*
 * Asks the platform layer where the settings store is and whether it can be written, and words the
 * answer.
 */
#include "store_status.h"

#include <vector>

#include "tavro/platform.h"

StoreStatus ReadStoreStatus() {
  StoreStatus status;
  // The call without a buffer gives the length; one more byte holds the terminator.
  std::vector<char> path(static_cast<size_t>(TvRegGetStorePath(nullptr, 0)) + 1);
  TvRegGetStorePath(path.data(), static_cast<int>(path.size()));
  status.path = path.data();
  char reason[512] = "";
  status.writable = TvRegCanStore(reason, sizeof reason) == 1;
  status.reason = reason;
  return status;
}

std::string DescribeStore(const StoreStatus& store) {
  const std::string where = store.path.empty() ? "(no place for it)" : store.path;
  return where +
         (store.writable ? " (can be written)" : " (cannot be written: " + store.reason + ")");
}
