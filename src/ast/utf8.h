#pragma once
// Reading UTF-8 text one character at a time. Positions and quoted texts both count
// characters, so they share this one notion of where a character starts and ends.
#include <cstddef>
#include <string_view>

namespace lumbra {

// The code point that replaces a byte which does not start a well-formed sequence.
inline constexpr char32_t kReplacementChar = 0xFFFD;

struct Utf8Char {
  char32_t code;       // the decoded code point, kReplacementChar for a malformed byte
  std::size_t length;  // bytes taken, 1 to 4
};

// Decodes the character that starts at byte `at` (which must be < text.size()). A byte that
// does not begin a well-formed, shortest-form sequence of a code point other than a
// surrogate is taken alone, as one character, so every byte string decodes without failure.
Utf8Char decodeUtf8(std::string_view text, std::size_t at);

}  // namespace lumbra
