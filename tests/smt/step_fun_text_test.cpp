// A step function as one solver function of the vertex value and its aggregations.
#include "smt/step_fun_text.h"

#include <gtest/gtest.h>

#include "smt/unsupported.h"
#include "smt_helpers.h"

namespace lumbra::testing {
namespace {

// Wraps one step expression in a fixed small program, types it, and hands the step's name, local
// definitions and body to genStepFun. The expression has to yield a Dist and may use v, prev and
// curr. Nothing is caught here, so a ScriptUnsupported thrown on the way reaches the test that
// expects it.
StepFunText textOf(const std::string& step) {
  const DProgramSpec p = typedProgram(
      "data Dist = Dist { d :: Int, r :: Bool } deriving (Eq, Show)\n"
      "p g = let init v = Dist 0 True ;\n"
      "          step v prev curr = " + step + "\n"
      "      in lumbra init step Fix g\n");
  const StepFunction s = stepNamed(p, "step");
  return genStepFun("Dist", s.name, s.defs, s.body);
}

TEST(SmtStepFunText, WithoutAggregations) {
  const StepFunText t = textOf("Dist (prev v .^ d) (prev v .^ r)");
  EXPECT_EQ(t.stepName, "step");
  EXPECT_EQ(t.defineFunText, "(define-fun |step| ((|vx| Dist)) Dist (dist (d |vx|) (r |vx|)))\n");
  EXPECT_TRUE(t.aggrs.empty());
  EXPECT_TRUE(t.aggrSorts.empty());
  EXPECT_TRUE(t.argNames.empty());
}

TEST(SmtStepFunText, LocalDefinitionsAggregationComesFirst) {
  const StepFunText t = textOf(
      "let best = minimum [ prev u .^ d + e | (e, u) <- is v ] in "
      "Dist (min (prev v .^ d) best) (or [ prev u .^ r | (e, u) <- is v ])");
  // The minimum in the local definition takes |m1| and the or in the body |m2|. A minimum over Int
  // values has the sort _RP, an or has Bool.
  EXPECT_EQ(t.defineFunText,
            "(define-fun |step| ((|vx| Dist) (|m1| _RP) (|m2| Bool)) Dist "
            "(let ((|best| |m1|)) (dist (_min (d |vx|) |best|) |m2|)))\n");
  ASSERT_EQ(t.aggrs.size(), 2u);
  EXPECT_TRUE(t.aggrs[0].agg.is<DAggMin>());
  EXPECT_TRUE(t.aggrs[1].agg.is<DAggOr>());
  EXPECT_EQ(t.aggrSorts, (std::vector<std::string>{"_RP", "Bool"}));
  EXPECT_EQ(t.argNames, (std::vector<std::string>{"|m1|", "|m2|"}));
}

TEST(SmtStepFunText, InnerLocalDefinitionBeforeTheOuterExpression) {
  const StepFunText t = textOf(
      "let a = let b = or [ prev u .^ r | (e, u) <- is v ] in b && and [ prev u .^ r | (e, u) <- rs v ] "
      "in Dist (prev v .^ d) a");
  // The or inside b is numbered before the and that follows it. Both are Bool, so swapped names
  // would still be well sorted; only the exact text and the kinds in aggrs show a wrong order.
  EXPECT_EQ(t.defineFunText,
            "(define-fun |step| ((|vx| Dist) (|m1| Bool) (|m2| Bool)) Dist "
            "(let ((|a| (let ((|b| |m1|)) (and |b| |m2|)))) (dist (d |vx|) |a|)))\n");
  ASSERT_EQ(t.aggrs.size(), 2u);
  EXPECT_TRUE(t.aggrs[0].agg.is<DAggOr>());
  EXPECT_TRUE(t.aggrs[1].agg.is<DAggAnd>());
}

TEST(SmtStepFunText, TenOrMoreAggregations) {
  std::string sum = "sum [ prev u .^ d | (e, u) <- is v ]";
  for (int i = 0; i < 10; ++i) sum += " + prod [ prev u .^ d | (e, u) <- is v ]";
  const StepFunText t = textOf("Dist (" + sum + ") True");
  // One sum and ten prods give eleven names. A wrong count has to end the test here, because
  // indices 9 and 10 are read next.
  ASSERT_EQ(t.argNames.size(), 11u);
  EXPECT_EQ(t.argNames[9], "|m10|");
  EXPECT_EQ(t.argNames[10], "|m11|");
  // Parameters run by number; sorted as text, |m10| would come before |m9|.
  EXPECT_NE(t.defineFunText.find("(|m9| _RP) (|m10| _RP) (|m11| _RP)) Dist "), std::string::npos);
  EXPECT_NE(t.defineFunText.find("(_add |m1| |m2|) |m3|)"), std::string::npos);
}

TEST(SmtStepFunText, WhatCannotBeAFunction) {
  // No sort for a random aggregation; a local function is no value.
  EXPECT_THROW(textOf("Dist (random (0) [ prev u .^ d | (e, u) <- is v ]) True"), ScriptUnsupported);
  EXPECT_THROW(textOf("let f y = y + 1 in Dist (f 1) True"), ScriptUnsupported);
}

}  // namespace
}  // namespace lumbra::testing
