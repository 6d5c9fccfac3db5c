// Temporary: replaced by the full text quoting.
#include "ast/show_text.h"
namespace lumbra {
std::string showText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}
}  // namespace lumbra
