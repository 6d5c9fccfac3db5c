#pragma once
// The textual form of a text value: the characters in double quotes, with escapes that
// keep the result on one printable ASCII line and readable back unambiguously.
#include <string>

namespace lumbra {

// Quotes a UTF-8 text: `"` and `\` are escaped with a backslash, other printable ASCII
// stays, control codes are written by name (\n, \NUL, \DEL ...), and every code point above
// 127 as a backslash and its decimal code. "\&" separates a decimal code from a following
// digit and \SO from a following H. A malformed UTF-8 byte is shown as U+FFFD (\65533).
std::string showText(const std::string& utf8);

}  // namespace lumbra
