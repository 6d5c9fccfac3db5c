#pragma once
// The layout of the dumps: the one-line constructor-syntax text of a value spread over
// indented lines. A bracketed group that fits in the line width stays on one line; a group
// that does not is broken: list, tuple and record items go one per line, constructor fields
// fill lines. A break is only ever inserted (a line feed and blanks) right after a blank, a
// comma or an opening bracket, never inside a string literal, and the character after it is
// never a blank; so deleting every line feed with the blanks after it restores the text.
#include <string>

namespace lumbra {

// The laid-out text; no line feed at the end. Linear in the size of `oneLine`.
std::string layoutText(const std::string& oneLine);

// The inverse of layoutText: every line feed outside string literals is removed with the
// blanks that follow it.
std::string removeLayout(const std::string& laidOut);

}  // namespace lumbra
