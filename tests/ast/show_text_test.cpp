#include "ast/show_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumbra {
namespace {

struct QuoteCase {
  std::string text;
  std::string shown;
};

TEST(ShowText, EscapesEveryClassOfCharacter) {
  const std::vector<QuoteCase> cases = {
      {"", R"("")"},
      {"plain text ~!", R"("plain text ~!")"},
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"\"quoted\"", R"("\"quoted\"")"},
      {"\x7f", R"("\DEL")"},
      {"\a\b\t\n\v\f\r", R"("\a\b\t\n\v\f\r")"},
      {std::string("\0\x01\x02\x03\x04\x05\x06", 7), R"("\NUL\SOH\STX\ETX\EOT\ENQ\ACK")"},
      {"\x0f\x10\x11\x12\x13\x14\x15\x16\x17", R"("\SI\DLE\DC1\DC2\DC3\DC4\NAK\SYN\ETB")"},
      {"\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f", R"("\CAN\EM\SUB\ESC\FS\GS\RS\US")"},
      // A named escape followed by a digit needs no separator; only numeric ones do.
      {"\x01" "2", R"("\SOH2")"},
      {"\x7f" "1", R"("\DEL1")"},
  };
  for (const auto& c : cases) EXPECT_EQ(showText(c.text), c.shown) << c.shown;
}

TEST(ShowText, ShiftOutBeforeCapitalH) {
  const std::vector<QuoteCase> cases = {
      {"\x0eH", R"("\SO\&H")"},
      {"\x0e" "h", R"("\SOh")"},
      {"\x0e", R"("\SO")"},
      {"\x0e\x0eH", R"("\SO\SO\&H")"},
      {"\x0e" "1", R"("\SO1")"},
  };
  for (const auto& c : cases) EXPECT_EQ(showText(c.text), c.shown) << c.shown;
}

TEST(ShowText, CodePointsAboveAsciiInDecimal) {
  const std::vector<QuoteCase> cases = {
      {"\xc3\xa9", R"("\233")"},                     // é
      {"\xc3\xa9" "1", R"("\233\&1")"},              // é then a digit
      {"\xc3\xa9" "a", R"("\233a")"},
      {"\xc3\xa9\xc3\xa9", R"("\233\233")"},         // é then é: no digit follows
      {"\xc2\x80", R"("\128")"},
      {"\xe2\x82\xac" "9", R"("\8364\&9")"},         // euro sign
      {"\xf0\x9f\x98\x80", R"("\128512")"},          // a four-byte character
      {"x\xf4\x8f\xbf\xbfy", R"("x\1114111y")"},     // the last code point
  };
  for (const auto& c : cases) EXPECT_EQ(showText(c.text), c.shown) << c.shown;
}

TEST(ShowText, MalformedBytesShowAsReplacementCharacter) {
  const std::vector<QuoteCase> cases = {
      {"\xff", R"("\65533")"},
      {"\xc3" "1", R"("\65533\&1")"},              // lead byte without its continuation
      {"\xc0\xaf", R"("\65533\65533")"},           // overlong form of "/"
      {"\xed\xa0\x80", R"("\65533\65533\65533")"}, // a surrogate
      {"\xe2\x82", R"("\65533\65533")"},           // cut short at the end
  };
  for (const auto& c : cases) EXPECT_EQ(showText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace lumbra
