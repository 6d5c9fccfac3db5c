#include "codegen/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/show.h"
#include "ast/tree.h"

namespace lumbra {
namespace {

std::string repeatJoined(const std::string& item, int count, const std::string& sep) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? sep : "") + item;
  return out;
}

TEST(Layout, ShortTextStaysOnOneLine) {
  const std::string text = "IRCExp (IRSimpleType (DTInt ())) (IRCInt (-1))";
  EXPECT_EQ(layoutText(text), text);
  EXPECT_EQ(layoutText(""), "");
}

TEST(Layout, LongListGoesOneItemPerLineAndNeverBreaksInsideStrings) {
  // Each item is a string literal holding a comma, a blank, brackets and an escaped quote.
  const std::string item = "\"a, (b]\\\"c\"";
  const std::string text = "Rec \"a\" [" + repeatJoined(item, 12, ",") + "] (Sub 1 2)";
  const std::string expected = "Rec \"a\" [\n  " + repeatJoined(item, 12, ",\n  ") + "] (Sub 1 2)";
  EXPECT_EQ(layoutText(text), expected);
}

TEST(Layout, ConstructorFieldsFillLines) {
  // Ten fields of 19 characters: five fit on the first line of 100 columns.
  const std::string field = "(F \"0123456789ab\")";
  const std::string text = "(C " + repeatJoined(field, 10, " ") + ")";
  const std::string line1 = "(C " + repeatJoined(field, 5, " ") + " ";
  const std::string line2 = "    " + repeatJoined(field, 5, " ") + ")";
  EXPECT_EQ(layoutText(text), line1 + "\n" + line2);
}

// Texts in which a naive layout would break or lose characters.
std::vector<std::string> trickyTexts() {
  std::vector<std::string> texts;
  const std::string strings = "[\"(\",\"]\",\"\\\"\",\"\\\\\",\"a\\\\\\\"b\",\"x, y\",\"{z = 1}\",\"\\NUL\\&1\"]";
  texts.push_back("Top " + repeatJoined(strings, 8, " "));
  texts.push_back("[" + repeatJoined("(Node \"k\" [(\"" + std::string(40, 'q') + "\",-1)] {a = [1,2], b = \"}\"})", 9, ",") + "]");
  texts.push_back("DASTData {typeOf = " + repeatJoined("DTypeTerm \"->\" [DTypeTerm \"Int\" []]", 6, ", ") + ", depOf = []}");
  // Unbalanced brackets and an unterminated string are copied as they are.
  texts.push_back(repeatJoined("(A [B ", 30, "") + "\"open ( [ " + std::string(200, 'x'));
  texts.push_back(repeatJoined("X)", 60, "]") + " " + repeatJoined("{", 50, " "));
  // Deep nesting: indentation stops growing.
  texts.push_back(std::string(3000, '[') + std::string(3000, ']'));
  texts.push_back(repeatJoined("(C 1", 500, " ") + std::string(500, ')'));
  // Two blanks in a row, and blanks right after commas and brackets.
  texts.push_back(repeatJoined("[a,  b, ( c)]  ", 40, ""));
  return texts;
}

TEST(Layout, RemovingTheLayoutGivesBackTheText) {
  for (const std::string& text : trickyTexts()) {
    const std::string laid = layoutText(text);
    EXPECT_EQ(removeLayout(laid), text) << laid;
  }
}

TEST(Layout, LinesStayWithinTheWidthWhenAtomsAreShort) {
  DExpr e = DCExp{DCInt{1, ""}, ""};
  for (int i = 0; i < 40; ++i)
    e = DFunAp{DFunName{"f", ""}, List<DExpr>{e, DCExp{DCString{"\"s\"", ""}, ""}}, ""};
  const std::string text = show(e);
  const std::string laid = layoutText(text);
  EXPECT_EQ(removeLayout(laid), text);
  EXPECT_GT(std::count(laid.begin(), laid.end(), '\n'), 10);
  size_t lineStart = 0;
  while (lineStart <= laid.size()) {
    size_t end = laid.find('\n', lineStart);
    if (end == std::string::npos) end = laid.size();
    EXPECT_LE(end - lineStart, 100u) << laid.substr(lineStart, end - lineStart);
    lineStart = end + 1;
  }
}

TEST(Layout, DeepNestingIndentsAtMostSixtyBlanks) {
  const std::string text = std::string(500, '[') + std::string(500, ']');
  const std::string laid = layoutText(text);
  EXPECT_EQ(laid.find(std::string(61, ' ')), std::string::npos);
}

}  // namespace
}  // namespace lumbra
