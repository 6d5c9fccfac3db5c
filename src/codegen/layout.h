#pragma once
// The layout of the dumps: the one-line constructor-syntax text of a value spread over
// indented lines. A bracketed group that fits in the line width (100) stays on one line; a
// group that does not is broken and indents two blanks deeper than the broken group around
// it: list, tuple and record items go one per line at that depth, and a constructor field
// moves to a new line, two blanks further in, when it does not fit on the current line but
// fits on a line of its own. A break is only ever inserted (a line feed and blanks) right
// after a blank, a comma or an opening bracket, never inside a string literal, and the
// character after it is never a blank; so deleting every line feed with the blanks after it
// restores the text.
#include <string>

namespace lumbra {

// The laid-out text; no line feed at the end. Linear in the size of `oneLine`.
std::string layoutText(const std::string& oneLine);

// The inverse of layoutText: every line feed outside string literals is removed with the
// blanks that follow it.
std::string removeLayout(const std::string& laidOut);

}  // namespace lumbra
