#pragma once
// A generated program is an ordered list of code lines, each a nesting depth and its text
// without indentation or line end; the file text is rendered from them once, at the end.
#include <string>
#include <vector>

namespace lumbra {

struct CodeLine {
  int depth = 0;     // 0 is the outermost level
  std::string text;  // without indentation and without line end
  bool operator==(const CodeLine&) const = default;
};

using CodeLines = std::vector<CodeLine>;

}  // namespace lumbra
