/*
 * Writes numbers, truth values and strings as text for the show templates, which reach these
 * overloads at the leaves of a value. Signed numbers share one rule for parentheses. Doubles are
 * first taken apart into digits and an exponent, then laid out in fixed or exponent notation.
 */
#include "ast/show.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace lumbra {

namespace {

// A negative number is parenthesized where it is a field or an argument.
constexpr int kNegativePrec = 7;

void showSigned(std::string& out, bool negative, const std::string& magnitude, int prec) {
  // At precedence 11, a field, -5 becomes "(-5)"; at 0 it stays "-5".
  const bool paren = negative && prec >= kNegativePrec;
  if (paren) out += '(';
  if (negative) out += '-';
  out += magnitude;
  if (paren) out += ')';
}

}  // namespace

void showTo(std::string& out, int64_t v, int prec) {
  std::string digits = std::to_string(v);
  const bool negative = v < 0;
  // The sign is cut from the text instead of negating the number, which would overflow for the
  // smallest int64_t.
  showSigned(out, negative, negative ? digits.substr(1) : digits, prec);
}

void showTo(std::string& out, int v, int prec) { showTo(out, static_cast<int64_t>(v), prec); }

void showTo(std::string& out, bool v, int) { out += v ? "True" : "False"; }

void showTo(std::string& out, const std::string& v, int) { out += showText(v); }

void showTo(std::string& out, double v, int prec) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  showSigned(out, std::signbit(v), showDoubleMagnitude(std::fabs(v)), prec);
}

std::string showDoubleMagnitude(double magnitude) {
  if (std::isinf(magnitude)) return "Infinity";
  std::string digits = "0";
  int exponent = 0;  // value = 0.d1d2...dn * 10^exponent
  if (magnitude != 0) {
    // Scientific form "d.ddde[+-]xx" carries the shortest digits that read back exactly.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const size_t e = sci.find('e');
    // "1.25e+02" gives the digits "125" and the exponent 3; "5e-02" has no point, so its only
    // digit is "5".
    digits = sci.substr(0, 1) + (e > 2 ? sci.substr(2, e - 2) : "");
    exponent = std::atoi(sci.c_str() + e + 1) + 1;
  }
  if (exponent >= 0 && exponent <= 7) {
    if (exponent == 0) return "0." + digits;
    std::string intPart = digits.substr(0, std::min<size_t>(exponent, digits.size()));
    // Zeros fill up missing integer digits: 100 has the digit "1" and exponent 3, giving "100.0".
    intPart.append(exponent > static_cast<int>(intPart.size()) ? exponent - intPart.size() : 0, '0');
    const std::string rest = digits.size() > static_cast<size_t>(exponent) ? digits.substr(exponent) : "0";
    return intPart + "." + rest;
  }
  // 0.05 has exponent -1 and prints as "5.0e-2"; 10^7 has exponent 8 and prints as "1.0e7".
  const std::string rest = digits.size() > 1 ? digits.substr(1) : "0";
  return digits.substr(0, 1) + "." + rest + "e" + std::to_string(exponent - 1);
}

}  // namespace lumbra
