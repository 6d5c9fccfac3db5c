// Which vertex computations are step functions, and the record each one returns.
#include "smt/step_functions.h"

#include <gtest/gtest.h>

#include "smt/unsupported.h"
#include "smt_helpers.h"

namespace lumbra::testing {
namespace {

// Flattens each step to its name and termination, so one comparison covers order, names and
// terminations. A term that is neither DTermF nor DTermI is shown as Until.
std::vector<std::string> namesAndTerms(const std::vector<StepFunction>& steps) {
  std::vector<std::string> out;
  for (const StepFunction& s : steps)
    out.push_back(s.name + (s.term.is<DTermF>() ? " Fix" : s.term.is<DTermI>() ? " Iter" : " Until"));
  return out;
}

TEST(SmtStepFunctions, OnlyStepsOfLumbraCombinatorsOnceEach) {
  // The combinators sit both in the graph variables a and b and in the final expression, so the
  // search has to enter definitions too: twice is used only inside b.
  const DProgramSpec p = typedProgram(
      "data D = D { x :: Int } deriving (Eq, Show)\n"
      "p g = let i v = D (vid v) ;\n"
      "          twice v prev curr = D (prev v .^ x) ;\n"
      "          s v prev curr = D (prev v .^ x + 1) ;\n"
      "          unused v prev curr = D 1 ;\n"
      "          a = lumbra i s (Iter 2) g ;\n"
      "          b = lumbra i twice Fix a\n"
      "      in lumbra i s Fix b\n");
  // In the order of the definitions; s keeps the termination of its first use, in the graph
  // variable a; unused serves no combinator.
  EXPECT_EQ(namesAndTerms(collectVCStepfns(p)),
            (std::vector<std::string>{"twice Fix", "s Iter"}));
}

TEST(SmtStepFunctions, NoCombinatorNoSteps) {
  // inc and twice are handed to gmap and giter, not to lumbra, so neither is a step. The outcome
  // is an empty list, not an error.
  const DProgramSpec p = typedProgram(
      "data D = D { x :: Int } deriving (Eq, Show)\n"
      "gi g = let i v = D (vid v) ;\n"
      "           inc v = D (val v .^ x + 1) ;\n"
      "           twice h = let b = gmap inc h in b ;\n"
      "           r = giter i twice (Iter 2) g\n"
      "       in r\n");
  EXPECT_TRUE(collectVCStepfns(p).empty());
}

TEST(SmtStepFunctions, ResultRecordOfAnAmbiguousBodyIsReportedOnce) {
  const DProgramSpec p = typedProgram(
      "data A = A { x :: Int } deriving (Eq, Show)\n"
      "data B = B { y :: Int } deriving (Eq, Show)\n"
      "p g = let init v = A 0 ;\n"
      "          step v prev curr = let t = A 1 ;\n"
      "                                 s = B 2\n"
      "                             in if prev v .^ x > 0 then A 2 else A 3\n"
      "      in lumbra init step Fix g\n");
  // Candidates A, B, A, A: the repeated A keeps its last place, so B comes first.
  const StepFunction step = stepNamed(p, "step");
  ::testing::internal::CaptureStdout();
  // The names are stored first and compared after the capture has ended, so that a failure message
  // of the test framework does not land in the captured text.
  const std::string first = resultRecord(step).name.name;
  const std::string again = resultRecord(stepNamed(p, "step")).name.name;
  const std::string copy = resultRecord(step).name.name;
  // Three lookups give two messages: first and copy ask the same step object, again asks a newly
  // collected one. The message therefore comes once per object, not once per call.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\"DConstructor is not uniq\"\n\"DConstructor is not uniq\"\n");
  EXPECT_EQ(first, "B");
  EXPECT_EQ(again, "B");
  EXPECT_EQ(copy, "B");
}

TEST(SmtStepFunctions, ResultRecordThroughALocalAndNone) {
  const DProgramSpec p = typedProgram(
      "data D = D { x :: Int } deriving (Eq, Show)\n"
      "p g = let init v = D 0 ;\n"
      "          k x = D x ;\n"
      "          s1 v prev curr = let r = D (prev v .^ x) in r ;\n"
      "          s2 v prev curr = if prev v .^ x > 0 then D 1 else D 2 ;\n"
      "          s3 v prev curr = k 1 ;\n"
      "          a = lumbra init s1 Fix g ;\n"
      "          b = lumbra init s2 Fix a\n"
      "      in lumbra init s3 Fix b\n");
  ::testing::internal::CaptureStdout();
  // Collecting succeeds although s3 has no record that can be found, because that failure waits
  // for resultRecord. The capture is already running, so collecting must print nothing either.
  const std::vector<StepFunction> steps = collectVCStepfns(p);  // no record searched yet
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(resultRecord(steps[0]).name.name, "D");
  EXPECT_EQ(resultRecord(steps[1]).name.name, "D");
  // k 1 does build a D, but the constructor stands in the definition of k, and the lookup does not
  // follow the call.
  EXPECT_THROW(resultRecord(steps[2]), ScriptUnsupported);
  // The two branches of s2 both name D, which counts as one candidate and so gives no message.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(SmtStepFunctions, DependenciesLeaveOutBoundNames) {
  const DProgramSpec p = parseString(
      "data D = D { x :: Int } deriving (Eq, Show)\n"
      "p g = let k = 2 ;\n"
      "          f a b = let c = a + k in c + b + a + k + q ;\n"
      "          q = 1\n"
      "      in g\n").front();
  // Index 1 is f. Its parameters a and b and its local c drop out, k is listed once despite two
  // uses, and q counts although it is defined after f.
  EXPECT_EQ(collectDependDSmplDef(p.prog.defs[1].as<DGDefSmpl>().def),
            (std::vector<std::string>{"k", "q"}));
}

}  // namespace
}  // namespace lumbra::testing
