/*
 * Checks the scanner's tokens, positions and error messages. Its result is a variant holding
 * either a message or the tokens with their count, and the tables compare it as text through
 * expectAll. classesAndTexts renders only class and text, while fullForm adds positions. Separate
 * tests cover right, which unwraps a result or throws, the textual forms, very large inputs and
 * random inputs.
 */
#include "front/lexer.h"

#include "ast/show.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "ast/error.h"

namespace lumbra {
namespace {

// The renderer given to expectAll decides how expected must be written; the rows used with
// fullForm hold the bracketed L (AlexPn ...) form instead.
struct ScanCase {
  std::string input;
  std::string expected;  // tokens as CLASS(text) separated by blanks, or "error: " and the message
};

// Class (without its L_ prefix) and text of every token, or the error message.
std::string classesAndTexts(const std::string& input) {
  const ScanResult result = scanner(input);
  if (const auto* message = std::get_if<std::string>(&result)) return "error: " + *message;
  std::string out;
  for (const Lexeme& lexeme : std::get<ScannedTokens>(result).tokens) {
    // The blank goes in before every token but the first, so input without tokens renders as an
    // empty string.
    if (!out.empty()) out += " ";
    // Cuts the two characters of L_, so an L_IDENT with text x becomes IDENT(x).
    out += showLexemeClass(lexeme.lexClass).substr(2) + "(" + lexeme.text + ")";
  }
  return out;
}

// The tokens in their full textual form, or the error message.
std::string fullForm(const std::string& input) {
  const ScanResult result = scanner(input);
  if (const auto* message = std::get_if<std::string>(&result)) return "error: " + *message;
  return show(std::get<ScannedTokens>(result).tokens);
}

void expectAll(const std::vector<ScanCase>& cases, std::string (*render)(const std::string&)) {
  for (const auto& c : cases) EXPECT_EQ(render(c.input), c.expected) << "input: " << c.input;
}

// Keywords match only as whole words, so data1 and iff are identifiers. A number stops where its
// form ends: 0x10 splits into INT(0) and IDENT(x10), and 1e+ falls back to INT(1), IDENT(e) and
// PLUS(+) because no digit follows the exponent.
TEST(Scanner, TokenClasses) {
  expectAll(
      {
          {"", ""},
          {" \t\r\n  \n", ""},
          {"data deriving let in if then else prev curr val is rs gof",
           "DATA(data) DERIVING(deriving) LET(let) IN(in) IF(if) THEN(then) ELSE(else) "
           "PREV(prev) CURR(curr) VAL(val) IS(is) RS(rs) GOF(gof)"},
          {"data1 datas data_x iff int lets in1 data' in' Let IF",
           "IDENT(data1) IDENT(datas) IDENT(data_x) IDENT(iff) IDENT(int) IDENT(lets) IDENT(in1) "
           "IDENT(data') IDENT(in') CONSTRUCTOR(Let) CONSTRUCTOR(IF)"},
          {"= :: , ; \\ -> <- .^ | && || == != /= <= >= < > + - * / ` ( ) { } [ ]",
           "EQUAL(=) DBLCOLON(::) COMMA(,) SEMICOLON(;) BACKSLASH(\\) RARROW(->) LARROW(<-) "
           "DOTHAT(.^) PIPE(|) DBLAND(&&) DBLOR(||) EQ(==) NE(!=) NE(/=) LE(<=) GE(>=) LT(<) GT(>) "
           "PLUS(+) MINUS(-) AST(*) SLASH(/) BACKQUOTE(`) LPAREN(() RPAREN()) LBRACE({) RBRACE(}) "
           "LBRACKET([) RBRACKET(])"},
          {"True False Truex True_ False1 TRUE",
           "BOOL(True) BOOL(False) CONSTRUCTOR(Truex) CONSTRUCTOR(True_) CONSTRUCTOR(False1) "
           "CONSTRUCTOR(TRUE)"},
          {"x' _'x x9Y_' _ sum Int", "IDENT(x') IDENT(_'x) IDENT(x9Y_') IDENT(_) IDENT(sum) CONSTRUCTOR(Int)"},
          {"prev.^a x.^y.^z",
           "PREV(prev) DOTHAT(.^) IDENT(a) IDENT(x) DOTHAT(.^) IDENT(y) DOTHAT(.^) IDENT(z)"},
          {"007 0x10 1_000", "INT(007) INT(0) IDENT(x10) INT(1) IDENT(_000)"},
          {"1.5 1. 12. 1.e5 2.E-3 1e5 1E5 1e-5 1e+5 00.00e00",
           "FLOAT(1.5) FLOAT(1.) FLOAT(12.) FLOAT(1.e5) FLOAT(2.E-3) FLOAT(1e5) FLOAT(1E5) "
           "FLOAT(1e-5) FLOAT(1e+5) FLOAT(00.00e00)"},
          {"1e 1.5e 1.5E 1e+",
           "INT(1) IDENT(e) FLOAT(1.5) IDENT(e) FLOAT(1.5) CONSTRUCTOR(E) INT(1) IDENT(e) PLUS(+)"},
          {"\"a b\" \"\" \"{- x -}\" \"\t\r\xc3\xa9\\\"",
           "STRING(\"a b\") STRING(\"\") STRING(\"{- x -}\") STRING(\"\t\r\xc3\xa9\\\")"},
          // A backslash does not protect the quote after it.
          {R"("a\"b"")", R"(STRING("a\") IDENT(b) STRING(""))"},
      },
      classesAndTexts);
}

// The scanner takes the longest token at each point, so "<=>" is LE then GT. In "{{- -}" the first
// brace stands alone, because only the second is followed by '-' and opens a comment. "&&&" takes
// two characters, then fails on the third, and the tokens already found are not reported.
TEST(Scanner, LongestMatchWithEarlierRuleWinningTies) {
  expectAll(
      {
          {"::=", "DBLCOLON(::) EQUAL(=)"},
          {"===", "EQ(==) EQUAL(=)"},
          {"=>", "EQUAL(=) GT(>)"},
          {"<=>", "LE(<=) GT(>)"},
          {"->-", "RARROW(->) MINUS(-)"},
          {"<--", "LARROW(<-) MINUS(-)"},
          {"|||", "DBLOR(||) PIPE(|)"},
          {"/==", "NE(/=) EQUAL(=)"},
          {"--", "MINUS(-) MINUS(-)"},
          {"-}", "MINUS(-) RBRACE(})"},
          {"{", "LBRACE({)"},
          {"{{- -}", "LBRACE({)"},
          {"letx=in", "IDENT(letx) EQUAL(=) IN(in)"},
          {"if(x)then", "IF(if) LPAREN(() IDENT(x) RPAREN()) THEN(then)"},
          {"1.5e3x", "FLOAT(1.5e3) IDENT(x)"},
          {"&&&", "error: lexical error at line 1, column 3"},
      },
      classesAndTexts);
}

// The column is that of the first character that starts no token: "1.5.3" reads 1.5 and fails on
// the dot at column 4. Tabs count here too: in "a\n\tb #" the tab puts b at column 9, and so # at
// 11.
TEST(Scanner, LexicalErrors) {
  expectAll(
      {
          {"x \xc3\xa9", "error: lexical error at line 1, column 3"},
          {".5", "error: lexical error at line 1, column 1"},
          {"1.5.3", "error: lexical error at line 1, column 4"},
          {"1..2", "error: lexical error at line 1, column 3"},
          {"a.b", "error: lexical error at line 1, column 2"},
          {"x1.5", "error: lexical error at line 1, column 3"},
          {"True'", "error: lexical error at line 1, column 5"},
          {"X'", "error: lexical error at line 1, column 2"},
          {"a\n\tb #", "error: lexical error at line 2, column 11"},
          // An unterminated string is reported at its opening quote.
          {R"("a\"b")", "error: lexical error at line 1, column 6"},
          {"x \"abc", "error: lexical error at line 1, column 3"},
          {"\"ab\ncd\"", "error: lexical error at line 1, column 1"},
          {"f g = a == b == c\nh = 1\n  \"unclosed", "error: lexical error at line 3, column 3"},
      },
      classesAndTexts);

  // Characters that start no token, each after "x " so the column is 3.
  const std::vector<std::string> strays = {
      ":", "#", "@", "$", "%", "?", "~", "'", "!", "&", ".", "\f", "\v", "\x01",
      std::string(1, '\0'), "\x7f", "\xc3\xa9", "\xe2\x82\xac", "\xff", "\x80"};
  // The NUL entry is built by count, since a plain "\0" literal would become an empty string.
  for (const auto& stray : strays) {
    // The column stays 3 whether the stray takes one byte or three.
    EXPECT_EQ(classesAndTexts("x " + stray + " y"), "error: lexical error at line 1, column 3")
        << "stray: " << stray;
  }
}

// Inside a comment, '-' or '{' is consumed together with the character after it. In "{- --} -}"
// the two dashes form a pair, so the brace after them closes nothing and the final -} does.
// Likewise "{{-" opens no inner comment. Quotes have no meaning here, and an unclosed comment is
// reported at the position just past the input.
TEST(Scanner, NestedComments) {
  expectAll(
      {
          {"{- a -}", ""},
          {"{- a {- b -} c -} x", "IDENT(x)"},
          {"{- --} -}", ""},
          {"{- {{- -} x", "IDENT(x)"},
          {"{--}", ""},
          {"{-{--}-}", ""},
          {"{- -}-}", "MINUS(-) RBRACE(})"},
          {"{- \"-} x", "IDENT(x)"},
          {"{- \xc3\xa9 \xff -}x", "IDENT(x)"},
          {"{- x", "error: 1:5: error in nested comment at end of file"},
          {"{-}", "error: 1:4: error in nested comment at end of file"},
          {"{- -", "error: 1:5: error in nested comment at end of file"},
          {"{- {", "error: 1:5: error in nested comment at end of file"},
          {"{- {- -}", "error: 1:9: error in nested comment at end of file"},
          {"{-\nab", "error: 2:3: error in nested comment at end of file"},
          {"{-\t\xc3\xa9", "error: 1:10: error in nested comment at end of file"},
      },
      classesAndTexts);
}

// Offsets count decoded characters from 0; lines and columns count from 1. A tab moves to the next
// column of 1, 9, 17 and so on: after seven letters x lands at 9, after eight at 17. Only '\n'
// starts a line, while '\r' takes one column. Text is printed with decimal escapes, so \xc3\xa9
// appears as \233 and each malformed byte as \65533.
TEST(Scanner, PositionsCountCharacters) {
  expectAll(
      {
          {"\tx", R"([L (AlexPn 1 1 9) L_IDENT "x"])"},
          {"ab\tx", R"([L (AlexPn 0 1 1) L_IDENT "ab",L (AlexPn 3 1 9) L_IDENT "x"])"},
          {"abcdefg\tx", R"([L (AlexPn 0 1 1) L_IDENT "abcdefg",L (AlexPn 8 1 9) L_IDENT "x"])"},
          {"abcdefgh\tx", R"([L (AlexPn 0 1 1) L_IDENT "abcdefgh",L (AlexPn 9 1 17) L_IDENT "x"])"},
          {"a\t\tb", R"([L (AlexPn 0 1 1) L_IDENT "a",L (AlexPn 3 1 17) L_IDENT "b"])"},
          {"a\rb", R"([L (AlexPn 0 1 1) L_IDENT "a",L (AlexPn 2 1 3) L_IDENT "b"])"},
          {"a\r\nb", R"([L (AlexPn 0 1 1) L_IDENT "a",L (AlexPn 3 2 1) L_IDENT "b"])"},
          {"a\n\n  /=", R"([L (AlexPn 0 1 1) L_IDENT "a",L (AlexPn 5 3 3) L_NE "/="])"},
          {"{- a -} b", R"([L (AlexPn 8 1 9) L_IDENT "b"])"},
          {"{- \xc3\xa9\n\t-} x", R"([L (AlexPn 9 2 12) L_IDENT "x"])"},
          {"x \"\xc3\xa9\" y",
           R"([L (AlexPn 0 1 1) L_IDENT "x",L (AlexPn 2 1 3) L_STRING "\"\233\"",L (AlexPn 6 1 7) L_IDENT "y"])"},
          {"\"\t\"x", R"([L (AlexPn 0 1 1) L_STRING "\"\t\"",L (AlexPn 3 1 10) L_IDENT "x"])"},
          // A malformed byte is one character.
          {"\"\xff\" x", R"([L (AlexPn 0 1 1) L_STRING "\"\65533\"",L (AlexPn 4 1 5) L_IDENT "x"])"},
          {"\"\xe2\x82\" x",
           R"([L (AlexPn 0 1 1) L_STRING "\"\65533\65533\"",L (AlexPn 5 1 6) L_IDENT "x"])"},
      },
      fullForm);
}

// Comments add nothing to the count: a, c and 1 make three.
TEST(Scanner, CountsTokens) {
  EXPECT_EQ(std::get<ScannedTokens>(scanner("a {- b -} c 1")).count, 3u);
  EXPECT_EQ(std::get<ScannedTokens>(scanner("{- only a comment -}")).count, 0u);
}

TEST(Right, ReturnsTokensOrThrowsQuotedMessage) {
  const std::vector<Lexeme> tokens = right(scanner("x = 1"));
  // Stops the test on a wrong size, before tokens[2] is indexed.
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[2], (Lexeme{{4, 1, 5}, LexemeClass::L_INT, "1"}));

  // Both returns build a std::string because the lambda's deduced return type must be the same on
  // each path.
  const auto messageOf = [](const std::string& input) {
    try {
      right(scanner(input));
    } catch (const UserError& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  // The quotes inside the raw string are part of the thrown text: right wraps the scanner's
  // message in them.
  EXPECT_EQ(messageOf("x \xc3\xa9"), R"("lexical error at line 1, column 3")");
  EXPECT_EQ(messageOf("{- x"), R"("1:5: error in nested comment at end of file")");
}

TEST(TextualForm, PositionsAndLexemes) {
  // The short form is line:column and leaves out the offset, 57.
  EXPECT_EQ(showPosn({57, 12, 5}), "12:5");
  EXPECT_EQ(show(AlexPosn{0, 1, 1}), "AlexPn 0 1 1");
  EXPECT_EQ(show(std::vector<AlexPosn>{{0, 1, 1}}), "[AlexPn 0 1 1]");
  // The text has four characters: quote, a, backslash, quote. The printed form escapes both quotes
  // and the backslash.
  const Lexeme string{{3, 2, 1}, LexemeClass::L_STRING, "\"a\\\""};
  EXPECT_EQ(show(string), R"(L (AlexPn 3 2 1) L_STRING "\"a\\\"")");
  EXPECT_EQ(show(std::make_optional(string)), R"(Just (L (AlexPn 3 2 1) L_STRING "\"a\\\""))");
  EXPECT_EQ(show(std::vector<Lexeme>{}), "[]");
  EXPECT_EQ(showLexemeClass(LexemeClass::L_DATA), "L_DATA");
  EXPECT_EQ(showLexemeClass(LexemeClass::LEOF), "LEOF");
  // Pins the numeric values, so adding or moving an enumerator ahead of these fails the test.
  EXPECT_EQ(static_cast<int>(LexemeClass::L_EQUAL), 13);
  EXPECT_EQ(static_cast<int>(LexemeClass::L_IDENT), 41);
  EXPECT_EQ(static_cast<int>(LexemeClass::LEOF), 47);
}

TEST(Scanner, DeepNestingAndLargeInputs) {
  // A scanner that recursed once per comment level could run out of stack at this depth.
  const std::size_t depth = 1'000'000;
  std::string nested;
  for (std::size_t i = 0; i < depth; ++i) nested += "{-";
  // Copied before the closers are added. It holds 2,000,000 characters, so the end-of-file error
  // falls at column 2000001.
  const std::string unclosed = nested;
  for (std::size_t i = 0; i < depth; ++i) nested += "-}";
  const auto tokens = right(scanner(nested + "x"));
  ASSERT_EQ(tokens.size(), 1u);
  // Each level adds two characters to open and two to close, which puts x at offset 4 * 1,000,000
  // and one column further.
  EXPECT_EQ(tokens[0].posn, (AlexPosn{4'000'000, 1, 4'000'001}));
  EXPECT_EQ(std::get<std::string>(scanner(unclosed)),
            "1:2000001: error in nested comment at end of file");

  const std::int64_t lines = 200'000;
  std::string big;
  // A line is 26 characters with its newline and yields five tokens, as the comment gives none.
  // The string starts 14 characters in.
  for (std::int64_t i = 0; i < lines; ++i) big += "abc = 1.5e3 + \"s\" {- c -}\n";
  const ScannedTokens result = std::get<ScannedTokens>(scanner(big));
  ASSERT_EQ(result.count, static_cast<std::size_t>(lines) * 5);
  // The last line begins at offset 26 * (lines - 1), so its string is 14 beyond that, at column
  // 15.
  EXPECT_EQ(result.tokens.back(), (Lexeme{{26 * (lines - 1) + 14, lines, 15}, LexemeClass::L_STRING, "\"s\""}));
  // An unterminated string at the very end is still reported at its quote.
  EXPECT_EQ(std::get<std::string>(scanner(big + "\"open")),
            "lexical error at line " + std::to_string(lines + 1) + ", column 1");
}

// Random inputs, from bytes and from glued token fragments: the scan always ends, and a
// successful scan is stable: scanning its token texts again, separated by blanks, gives
// the same classes and texts.
TEST(Scanner, RandomInputsNeverBreakIt) {
  const std::string alphabet = "abzAZ09_'.^eE+-=<>|&!/:;,\\`(){}[]\"  \t\n\r#\xc3\xa9\xff\x80";
  const std::vector<std::string> fragments = {
      "data", "in", "x", "_'", "True", "Fix", "0", "12", ".", "5", "e", "E", "+", "-", "=", "<",
      ">", "|", "&", "!", "/", ":", "^", "{", "}", "(", "\"s\t\xc3\xa9\"", " ", "\t", "\n", "\r"};
  // The fixed seed repeats the same inputs on every run, so a failure can be reproduced.
  std::mt19937 random(20240521);
  int scanned = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string input;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) {
      // Even rounds glue fragments, which often form valid tokens; odd rounds mix single bytes,
      // about one in ten drawn from all 256 values.
      if (round % 2 == 0) {
        input += fragments[random() % fragments.size()];
      } else {
        input += random() % 10 == 0 ? static_cast<char>(random() % 256)
                                    : alphabet[random() % alphabet.size()];
      }
    }
    const ScanResult result = scanner(input);
    const auto* tokens = std::get_if<ScannedTokens>(&result);
    // A lexical error is an acceptable outcome; for such input it is enough that the scan
    // returned.
    if (tokens == nullptr) continue;
    ++scanned;
    std::string rejoined;
    for (std::size_t i = 0; i < tokens->tokens.size(); ++i) {
      const Lexeme& token = tokens->tokens[i];
      // An empty token would mean the scanner matched without consuming input.
      ASSERT_FALSE(token.text.empty());
      if (i > 0) {
        // Each token must start after the one before it, though both may share a line.
        ASSERT_LT(tokens->tokens[i - 1].posn.offset, token.posn.offset) << input;
        ASSERT_LE(tokens->tokens[i - 1].posn.line, token.posn.line) << input;
      }
      // The blank keeps neighbours apart: tokens 1.5 and e, rejoined without it before a 5, would
      // read as the single float 1.5e5.
      rejoined += token.text + " ";
    }
    // Positions are not compared, because dropped comments and changed blanks move the tokens.
    EXPECT_EQ(classesAndTexts(rejoined), classesAndTexts(input)) << input;
  }
  // Guards against a scanner that rejects nearly everything, which would skip the checks above and
  // still pass.
  EXPECT_GT(scanned, 1000);  // the property was checked on many inputs
}

}  // namespace
}  // namespace lumbra
