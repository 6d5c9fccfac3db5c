#pragma once
// The lexer: the whole text of a source file becomes a list of positioned tokens, or the
// message of the first lexical error. The parser reads tokens by class and uses the text
// of identifier, constructor and literal tokens.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "ast/node.h"
#include "ast/position.h"

namespace lumbra {

// Token classes, in their fixed order.
enum class LexemeClass {
  // Keywords "data" "deriving" "let" "in" "if" "then" "else" "prev" "curr" "val" "is" "rs" "gof".
  L_DATA, L_DERIVING, L_LET, L_IN, L_IF, L_THEN, L_ELSE, L_PREV, L_CURR, L_VAL, L_IS, L_RS, L_GOF,
  L_EQUAL,      // =
  L_DBLCOLON,   // ::
  L_COMMA,      // ,
  L_SEMICOLON,  // ;
  L_BACKSLASH,  // the backslash
  L_RARROW,     // ->
  L_LARROW,     // <-
  L_DOTHAT,     // .^
  L_PIPE,       // |
  L_DBLAND,     // &&
  L_DBLOR,      // ||
  L_EQ,         // ==
  L_NE,         // != or /= (the text tells which)
  L_LE,         // <=
  L_GE,         // >=
  L_LT,         // <
  L_GT,         // >
  L_PLUS,       // +
  L_MINUS,      // -
  L_AST,        // *
  L_SLASH,      // /
  L_BACKQUOTE,  // `
  L_LPAREN, L_RPAREN, L_LBRACE, L_RBRACE, L_LBRACKET, L_RBRACKET,  // ( ) { } [ ]
  L_IDENT,        // [a-z_][A-Za-z0-9_']*, when not a keyword
  L_CONSTRUCTOR,  // [A-Z][A-Za-z0-9_]*, when not True or False
  L_BOOL,         // True, False
  L_INT,          // decimal digits
  L_FLOAT,        // 1.5, 1., 1.e5, 1e-5 ...
  L_STRING,       // "..." on one line, no escapes; the text keeps both quotes
  LEOF            // end of input: never produced by scanner
};

// One token (constructor name L): the position of its first character, its class, and
// exactly the characters that matched, as UTF-8 ("/=" stays "/=", a string keeps its quotes).
struct Lexeme {
  AlexPosn posn;
  LexemeClass lexClass = LexemeClass::LEOF;
  std::string text;
  LUMBRA_NODE_NAMED(Lexeme, "L", posn, lexClass, text)
};

// A successful scan: the number of tokens and the tokens in source order.
struct ScannedTokens {
  std::size_t count = 0;
  std::vector<Lexeme> tokens;
  bool operator==(const ScannedTokens&) const = default;
};

// Either the message of the first lexical error or the tokens.
using ScanResult = std::variant<std::string, ScannedTokens>;

// Scans a whole UTF-8 text. Never fails otherwise: any byte string gives a result.
ScanResult scanner(const std::string& text);

// The tokens of a successful scan; for a failed one, throws UserError whose message is
// the error text in its quoted textual form (showText).
std::vector<Lexeme> right(ScanResult result);

// "line:column", as the parser's and conversion's messages show a position.
std::string showPosn(const AlexPosn& posn);

// The class's name, as the textual form (show) writes it: L_IDENT.
std::string showLexemeClass(LexemeClass lexClass);
inline void showTo(std::string& out, LexemeClass lexClass, int) { out += showLexemeClass(lexClass); }

}  // namespace lumbra
