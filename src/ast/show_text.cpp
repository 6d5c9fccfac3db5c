#include "ast/show_text.h"

#include <array>
#include <string_view>

#include "ast/utf8.h"

namespace lumbra {

namespace {

// Names of the control codes 0 to 31; 7 to 13 have one-letter escapes instead.
constexpr std::array<std::string_view, 32> kControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a",   "b",   "t",  "n",
    "v",   "f",   "r",   "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// The next character is an ASCII byte exactly when its first byte is one, so looking at
// that byte is enough to tell whether it is the letter H or a decimal digit.
bool nextIs(const std::string& text, std::size_t at, bool (*test)(char)) {
  return at < text.size() && test(text[at]);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterH(char c) { return c == 'H'; }

}  // namespace

std::string showText(const std::string& utf8) {
  std::string out = "\"";
  std::size_t at = 0;
  while (at < utf8.size()) {
    const Utf8Char ch = decodeUtf8(utf8, at);
    at += ch.length;
    const char32_t code = ch.code;
    if (code == '"') {
      out += "\\\"";
    } else if (code == '\\') {
      out += "\\\\";
    } else if (code >= 32 && code <= 126) {
      out += static_cast<char>(code);
    } else if (code == 127) {
      out += "\\DEL";
    } else if (code < 32) {
      out += '\\';
      out += kControlNames[code];
      // "\SOH" would read back as the single code 1.
      if (code == 14 && nextIs(utf8, at, isLetterH)) out += "\\&";
    } else {
      out += '\\';
      out += std::to_string(static_cast<unsigned long>(code));
      if (nextIs(utf8, at, isDigit)) out += "\\&";
    }
  }
  out += '"';
  return out;
}

}  // namespace lumbra
