#pragma once
#include <string>

namespace lumbra {

// The textual form of a text: in double quotes, with the escapes that keep it one
// unambiguous line (\" \\ \n, control names, \233\& before a digit, ...).
std::string showText(const std::string& utf8);

}  // namespace lumbra
