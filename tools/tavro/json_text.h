#pragma once
#include <string>
#include <string_view>

// Text as a JSON string, quoted, with the characters JSON requires escaped.
std::string JsonString(std::string_view text);
