#include "front/lexer.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "ast/error.h"
#include "ast/show_text.h"
#include "ast/utf8.h"

namespace lumbra {

namespace {

// What the longest match at the current point is.
struct Match {
  enum Kind { kNone, kBlank, kCommentOpener, kToken };
  Kind kind = kNone;
  std::size_t length = 0;  // in bytes
  LexemeClass lexClass = LexemeClass::LEOF;
};

// The scan state: the remaining text and the position of its next character.
class Scan {
 public:
  explicit Scan(std::string_view text) : text_(text) {}
  bool atEnd() const { return at_ >= text_.size(); }
  // One step: skips a blank run or a comment, or appends one token. Returns the error
  // message when no rule matches or a comment does not end.
  std::optional<std::string> alexMonadScan(std::vector<Lexeme>& tokens);

 private:
  Match longestMatch() const;
  Match matchNumber() const;
  std::size_t exponentLength(std::size_t from) const;
  std::size_t runLength(std::size_t from, bool (*accept)(int)) const;
  std::optional<std::string> skipNestedComment();
  int readChar();
  void advance(std::size_t bytes);
  int peek(std::size_t ahead) const;
  std::string lexError(std::string_view message) const;

  std::string_view text_;
  std::size_t at_ = 0;  // byte index of the next character
  AlexPosn posn_;       // position of the next character
};

}  // namespace

ScanResult scanner(const std::string& text) {
  Scan scan(text);
  ScannedTokens result;
  while (!scan.atEnd()) {
    if (auto error = scan.alexMonadScan(result.tokens)) return std::move(*error);
  }
  result.count = result.tokens.size();
  return result;
}

std::vector<Lexeme> right(ScanResult result) {
  if (const auto* message = std::get_if<std::string>(&result)) throw UserError(showText(*message));
  return std::move(std::get<ScannedTokens>(result).tokens);
}

std::string showPosn(const AlexPosn& posn) {
  return std::to_string(posn.line) + ":" + std::to_string(posn.column);
}

namespace {

constexpr std::array<std::string_view, 48> kClassNames = {
    "L_DATA",      "L_DERIVING",  "L_LET",    "L_IN",       "L_IF",          "L_THEN",
    "L_ELSE",      "L_PREV",      "L_CURR",   "L_VAL",      "L_IS",          "L_RS",
    "L_GOF",       "L_EQUAL",     "L_DBLCOLON", "L_COMMA",  "L_SEMICOLON",   "L_BACKSLASH",
    "L_RARROW",    "L_LARROW",    "L_DOTHAT", "L_PIPE",     "L_DBLAND",      "L_DBLOR",
    "L_EQ",        "L_NE",        "L_LE",     "L_GE",       "L_LT",          "L_GT",
    "L_PLUS",      "L_MINUS",     "L_AST",    "L_SLASH",    "L_BACKQUOTE",   "L_LPAREN",
    "L_RPAREN",    "L_LBRACE",    "L_RBRACE", "L_LBRACKET", "L_RBRACKET",    "L_IDENT",
    "L_CONSTRUCTOR", "L_BOOL",    "L_INT",    "L_FLOAT",    "L_STRING",      "LEOF"};
static_assert(static_cast<std::size_t>(LexemeClass::LEOF) + 1 == kClassNames.size());

// The keywords in class order, from L_DATA on.
constexpr std::array<std::string_view, 13> kKeywords = {
    "data", "deriving", "let", "in", "if", "then", "else", "prev", "curr", "val", "is", "rs", "gof"};

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isLower(int c) { return c >= 'a' && c <= 'z'; }
bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isConstructorChar(int c) { return isLower(c) || isUpper(c) || isDigit(c) || c == '_'; }
bool isIdentChar(int c) { return isConstructorChar(c) || c == '\''; }

Match token(LexemeClass lexClass, std::size_t length) {
  return {Match::kToken, length, lexClass};
}

// The next position after reading one character.
void stepPosn(AlexPosn& posn, char32_t c) {
  ++posn.offset;
  if (c == '\t') {
    posn.column = (posn.column + 7) / 8 * 8 + 1;
  } else if (c == '\n') {
    ++posn.line;
    posn.column = 1;
  } else {
    ++posn.column;
  }
}

std::optional<std::string> Scan::alexMonadScan(std::vector<Lexeme>& tokens) {
  const Match match = longestMatch();
  switch (match.kind) {
    case Match::kNone:
      return "lexical error at line " + std::to_string(posn_.line) + ", column " +
             std::to_string(posn_.column);
    case Match::kBlank:
      advance(match.length);
      return std::nullopt;
    case Match::kCommentOpener:
      advance(match.length);
      return skipNestedComment();
    case Match::kToken:
      tokens.push_back({posn_, match.lexClass, std::string(text_.substr(at_, match.length))});
      advance(match.length);
      return std::nullopt;
  }
  throw InternalError("unknown lexer match kind");
}

// Longest match of the lexical rules at the current point; on equal length the earlier
// rule wins (keywords before identifiers, True/False before constructor names). Only
// strings may hold characters beyond ASCII, so every other rule works on single bytes.
Match Scan::longestMatch() const {
  const int c = peek(0);
  if (isBlank(c)) return {Match::kBlank, runLength(0, isBlank), LexemeClass::LEOF};
  if (isLower(c) || c == '_') {
    const std::size_t length = runLength(1, isIdentChar) + 1;
    const std::string_view word = text_.substr(at_, length);
    for (std::size_t i = 0; i < kKeywords.size(); ++i) {
      if (word == kKeywords[i]) return token(static_cast<LexemeClass>(i), length);
    }
    return token(LexemeClass::L_IDENT, length);
  }
  if (isUpper(c)) {
    const std::size_t length = runLength(1, isConstructorChar) + 1;
    const std::string_view word = text_.substr(at_, length);
    const bool isBool = word == "True" || word == "False";
    return token(isBool ? LexemeClass::L_BOOL : LexemeClass::L_CONSTRUCTOR, length);
  }
  if (isDigit(c)) return matchNumber();
  if (c == '"') {
    std::size_t length = 1;
    while (peek(length) != -1 && peek(length) != '"' && peek(length) != '\n') ++length;
    // Without its closing quote on the same line nothing matches at the opening quote.
    if (peek(length) != '"') return {};
    return token(LexemeClass::L_STRING, length + 1);
  }

  using C = LexemeClass;
  const int next = peek(1);
  switch (c) {
    case '{': return next == '-' ? Match{Match::kCommentOpener, 2, C::LEOF} : token(C::L_LBRACE, 1);
    case '=': return next == '=' ? token(C::L_EQ, 2) : token(C::L_EQUAL, 1);
    case ':': return next == ':' ? token(C::L_DBLCOLON, 2) : Match{};
    case '-': return next == '>' ? token(C::L_RARROW, 2) : token(C::L_MINUS, 1);
    case '<':
      if (next == '-') return token(C::L_LARROW, 2);
      return next == '=' ? token(C::L_LE, 2) : token(C::L_LT, 1);
    case '>': return next == '=' ? token(C::L_GE, 2) : token(C::L_GT, 1);
    case '.': return next == '^' ? token(C::L_DOTHAT, 2) : Match{};
    case '|': return next == '|' ? token(C::L_DBLOR, 2) : token(C::L_PIPE, 1);
    case '&': return next == '&' ? token(C::L_DBLAND, 2) : Match{};
    case '!': return next == '=' ? token(C::L_NE, 2) : Match{};
    case '/': return next == '=' ? token(C::L_NE, 2) : token(C::L_SLASH, 1);
    case ',': return token(C::L_COMMA, 1);
    case ';': return token(C::L_SEMICOLON, 1);
    case '\\': return token(C::L_BACKSLASH, 1);
    case '+': return token(C::L_PLUS, 1);
    case '*': return token(C::L_AST, 1);
    case '`': return token(C::L_BACKQUOTE, 1);
    case '(': return token(C::L_LPAREN, 1);
    case ')': return token(C::L_RPAREN, 1);
    case '}': return token(C::L_RBRACE, 1);
    case '[': return token(C::L_LBRACKET, 1);
    case ']': return token(C::L_RBRACKET, 1);
    default: return {};
  }
}

// Digits, then either a point with optional digits and an optional exponent (a float),
// or an exponent (a float), or nothing more (an integer).
Match Scan::matchNumber() const {
  std::size_t length = runLength(0, isDigit);
  if (peek(length) == '.') {
    length += 1 + runLength(length + 1, isDigit);
    return token(LexemeClass::L_FLOAT, length + exponentLength(length));
  }
  const std::size_t exponent = exponentLength(length);
  if (exponent == 0) return token(LexemeClass::L_INT, length);
  return token(LexemeClass::L_FLOAT, length + exponent);
}

// Length of an exponent [eE][+-]?[0-9]+ starting `from` bytes ahead; 0 when there is none.
std::size_t Scan::exponentLength(std::size_t from) const {
  if (peek(from) != 'e' && peek(from) != 'E') return 0;
  std::size_t signEnd = from + 1;
  if (peek(signEnd) == '+' || peek(signEnd) == '-') ++signEnd;
  const std::size_t digits = runLength(signEnd, isDigit);
  return digits == 0 ? 0 : signEnd + digits - from;
}

std::size_t Scan::runLength(std::size_t from, bool (*accept)(int)) const {
  std::size_t length = 0;
  while (accept(peek(from + length))) ++length;
  return length;
}

// Skips the rest of a comment after its opener. After "-" or "{" the next character is
// consumed as its partner whatever it is, so it is never examined again: "--}" does not
// close and "{{-" does not open. Levels are counted, not recursed into.
std::optional<std::string> Scan::skipNestedComment() {
  std::uint64_t depth = 1;
  while (depth > 0) {
    const int c = readChar();
    if (c == -1) return lexError("error in nested comment");
    if (c != '-' && c != '{') continue;
    const int partner = readChar();
    if (partner == -1) return lexError("error in nested comment");
    if (c == '-' && partner == '}') --depth;
    if (c == '{' && partner == '-') ++depth;
  }
  return std::nullopt;
}

// Reads one character and returns its code point, or -1 at the end of the text.
int Scan::readChar() {
  if (atEnd()) return -1;
  const Utf8Char ch = decodeUtf8(text_, at_);
  at_ += ch.length;
  stepPosn(posn_, ch.code);
  return static_cast<int>(ch.code);
}

// Moves over `bytes` bytes, counting the characters they form.
void Scan::advance(std::size_t bytes) {
  const std::size_t end = at_ + bytes;
  while (at_ < end) readChar();
}

// The byte `ahead` bytes after the current point, or -1 beyond the end.
int Scan::peek(std::size_t ahead) const {
  if (ahead >= text_.size() - at_) return -1;
  return static_cast<unsigned char>(text_[at_ + ahead]);
}

std::string Scan::lexError(std::string_view message) const {
  return showPosn(posn_) + ": " + std::string(message) + " at end of file";
}

}  // namespace

std::string showLexemeClass(LexemeClass lexClass) {
  const auto index = static_cast<std::size_t>(lexClass);
  if (index >= kClassNames.size()) throw InternalError("unknown lexeme class");
  return std::string(kClassNames[index]);
}

}  // namespace lumbra
