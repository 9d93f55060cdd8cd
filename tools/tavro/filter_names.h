#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// A filter value that has a name: the identifier Tavro_GetFilterValue and Tavro_SetFilterValue
// take for it.
struct FilterName {
  std::string_view name;
  int32_t id;
};

// The named filter values, by identifier.
std::span<const FilterName> FilterNames();
// The filter value of that name, compared without regard to case.
std::optional<FilterName> FindFilter(std::string_view name);
