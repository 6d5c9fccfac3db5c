/*
 * Pins down the exact text that show and showTo produce for numbers, annotations and tree nodes,
 * and how nodes compare with ==. The tests build small values in place and compare whole strings,
 * so a change of spacing, quoting or parentheses fails here. The last test compares nodes
 * directly, without going through their text.
 */
#include "ast/show.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ast/access.h"
#include "ast/tree.h"

namespace lumbra {
namespace {

TEST(Show, DoublesInBothNotations) {
  // Plain notation covers zero and magnitudes from 0.1 up to, but not including, 10^7. Outside
  // that range the text is a mantissa with at least one decimal and an exponent: 0.09 gives
  // 9.0e-2, while 9999999.5 stays plain and 10000000.0 becomes 1.0e7.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},           {0.09, "9.0e-2"},       {0.01, "1.0e-2"},
      {0.0055, "5.5e-3"},     {1.0, "1.0"},           {123.456, "123.456"},
      {9999999.0, "9999999.0"}, {9999999.5, "9999999.5"}, {10000000.0, "1.0e7"},
      {12345678.0, "1.2345678e7"}, {1234567.0, "1234567.0"}, {0.0, "0.0"},
      {100.0, "100.0"},       {1e22, "1.0e22"},       {5e-324, "5.0e-324"},
      {-2.5, "-2.5"},         {-0.0, "-0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(c.value), c.text) << c.value;
}

TEST(Show, SpecialDoubles) {
  EXPECT_EQ(show(std::nan("")), "NaN");
  EXPECT_EQ(show(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(show(-std::numeric_limits<double>::infinity()), "-Infinity");
  std::string field;
  // At field precision a negative value is wrapped in parentheses, and negative infinity counts as
  // one.
  showTo(field, -std::numeric_limits<double>::infinity(), kFieldPrec);
  EXPECT_EQ(field, "(-Infinity)");
}

TEST(Show, NegativeNumbersAreParenthesizedOnlyAsFields) {
  EXPECT_EQ(show(DCInt{-3, ""}), "DCInt (-3) \"\"");
  EXPECT_EQ(show(DCDouble{-2.5, ""}), "DCDouble (-2.5) \"\"");
  // Brackets and commas already separate list and pair elements, so a minus sign needs no
  // parentheses there.
  EXPECT_EQ(show(std::vector<int64_t>{-1, 2}), "[-1,2]");
  EXPECT_EQ(show(std::pair<int64_t, double>{-1, -0.5}), "(-1,-0.5)");
  EXPECT_EQ(show(int64_t{-7}), "-7");
}

TEST(Show, NodesAndAnnotations) {
  EXPECT_EQ(show(DVar{"x", ""}), "DVar \"x\" \"\"");
  EXPECT_EQ(show(typeDTInt()), "DTypeTerm \"Int\" []");
  EXPECT_EQ(show(DTermF{""}), "DTermF \"\"");
  const Ann typed = annPair(typeDTInt(), "");
  EXPECT_EQ(show(DVar{"x", typed}), "DVar \"x\" (DTypeTerm \"Int\" [],\"\")");
  const DASTData data{typeDTBool(), {"x"}};
  EXPECT_EQ(show(data), "DASTData {typeOf = DTypeTerm \"Bool\" [], depOf = [\"x\"]}");
  EXPECT_EQ(show(DVar{"y", data}),
            "DVar \"y\" (DASTData {typeOf = DTypeTerm \"Bool\" [], depOf = [\"x\"]})");
  EXPECT_EQ(show(DVar{"p", AlexPosn{4, 2, 3}}), "DVar \"p\" (AlexPn 4 2 3)");
  EXPECT_EQ(show(DVar{"z", emptyAnn()}), "DVar \"z\" []");
  const DExpr e = DFunAp{DBinOp{"+", ""}, {DVExp{DVar{"a", ""}, ""}, DCExp{DCInt{1, ""}, ""}}, ""};
  EXPECT_EQ(show(e),
            "DFunAp (DBinOp \"+\" \"\") [DVExp (DVar \"a\" \"\") \"\",DCExp (DCInt 1 \"\") \"\"] \"\"");
  EXPECT_EQ(show(DTypeTerm(DTypeVar{"t1"})), "DTypeVar \"t1\"");
}

TEST(Show, StringLiteralKeepsItsQuotesEscaped) {
  EXPECT_EQ(show(DCString{"\"hi\"", ""}), "DCString \"\\\"hi\\\"\" \"\"");
}

TEST(Equality, ComparesStructureAndAnnotations) {
  EXPECT_EQ(DExpr(DVExp{DVar{"a", ""}, ""}), DExpr(DVExp{DVar{"a", ""}, ""}));
  EXPECT_NE(DExpr(DVExp{DVar{"a", ""}, ""}), DExpr(DVExp{DVar{"a", "x"}, ""}));
  // Equality follows double comparison, not the text: NaN differs from itself, while 0.0 equals
  // -0.0 although the two show differently.
  EXPECT_NE(DConst(DCDouble{std::nan(""), ""}), DConst(DCDouble{std::nan(""), ""}));
  EXPECT_EQ(DConst(DCDouble{0.0, ""}), DConst(DCDouble{-0.0, ""}));
}

}  // namespace
}  // namespace lumbra
