// The two proof scripts around a step function: everything after the fixed prelude.
#include <gtest/gtest.h>

#include "smt/comm_elim_script.h"
#include "smt/translate.h"
#include "smt/vote_halt_script.h"
#include "smt_helpers.h"

namespace lumbra::testing {
namespace {

struct Scripts {
  std::string commElim, voteHalt;  // each without the prelude
};

// The pieces are pasted into the source as they stand, so defs must bring its own separator, as in
// "k = 2 ;\n". The init function and the Fix termination are the same for each test.
Scripts scriptsOf(const std::string& records, const std::string& defs, const std::string& step) {
  const DProgramSpec p = typedProgram(records + "p g = let " + defs + "init v = bot ;\n" +
                                      "          step v prev curr = " + step + "\n" +
                                      "      in lumbra init step Fix g\n");
  const StepFunction s = stepNamed(p, "step");
  const std::string comm = genCommElimSpec(p.prog.defs, s), halt = genInactivateSpec(p.prog.defs, s);
  const std::string& prelude = smtPrelude();
  // These checks do not stop the test. For a script shorter than the prelude, the substr calls
  // below would throw std::out_of_range.
  EXPECT_EQ(comm.substr(0, prelude.size()), prelude);
  EXPECT_EQ(halt.substr(0, prelude.size()), prelude);
  return {comm.substr(prelude.size()), halt.substr(prelude.size())};
}

const std::string recordD = "data D = D { x :: Int, y :: Int } deriving (Eq, Show)\n";

// Without aggregations step takes only the vertex, and a global definition such as k becomes a
// constant fixed by an assertion.
TEST(SmtScripts, WithoutAggregations) {
  const Scripts s = scriptsOf(recordD, "k = 2 ;\n", "D (prev v .^ x + k) (prev v .^ y)");
  // The two empty lines stand where the message constants m and 2m are declared when there are
  // aggregations. With no message to fold in, both sides of the last inequality are the same term,
  // so the script cannot be satisfied.
  EXPECT_EQ(s.commElim,
            "(declare-datatypes () ((D (d (x _RP) (y _RP)))))\n\n"
            "(declare-const |k| _RP)\n(assert (= |k| (_rv 2)))\n\n"
            "(define-fun |step| ((|vx| D)) D (d (_add (x |vx|) |k|) (y |vx|)))\n"
            "(declare-const |v1| D) (assert (_isReal (x |v1|)))(assert (_isReal (y |v1|)))\n"
            "(declare-const |v2| D) (assert (_isReal (x |v2|)))(assert (_isReal (y |v2|)))\n"
            "(declare-const |e| _RP) (assert (_isReal |e|)) (declare-const |w| D) \n"
            "\n"
            "\n"
            "(assert (= |v2| (|step| |v1|)))\n"
            "(assert (not (= (|step| |v2|) (|step| |v2|))))\n"
            "(check-sat)\n");
  // This script asks whether a step can change the vertex. The guard is a conjunction that ends in
  // true, so with no conditions only true is left.
  EXPECT_EQ(s.voteHalt,
            "(declare-datatypes () ((D (d (x _RP) (y _RP)))))\n\n"
            "(declare-const |k| _RP)\n(assert (= |k| (_rv 2)))\n\n"
            "(define-fun |step| ((|vx| D)) D (d (_add (x |vx|) |k|) (y |vx|)))\n"
            "(declare-const |vx| D) (assert (_isReal (x |vx|)))(assert (_isReal (y |vx|)))\n"
            "\n"
            "(declare-const |e| _RP) (assert (_isReal |e|)) \n"
            "(assert true)\n"
            "(assert (not (= |vx| (|step| |vx|))))\n"
            "(check-sat)\n");
}

// Bool fields and messages are declared without the _isReal assertion that numbers get. The
// constructor is the record name in lower case, which makes both constructor and field r here.
TEST(SmtScripts, TruthValuedAggregationsAndARecordWithoutIntFields) {
  const Scripts s = scriptsOf("data R = R { r :: Bool } deriving (Eq, Show)\n", "",
                              "R (and [ prev u .^ r | (e, u) <- is v ])");
  // v2 is the result of a step that already folded in the message from w; the last assertion asks
  // whether folding it in again can matter. It can here: with 2m1 true and r of w false, the left
  // side gives true and the right side false.
  EXPECT_EQ(s.commElim,
            "(declare-datatypes () ((R (r (r Bool)))))\n\n"
            "(define-fun |aop1| ((|mx| Bool) (|vx| R) (|e| _RP)) Bool (and (r |vx|) |mx|))\n\n"
            "(define-fun |step| ((|vx| R) (|m1| Bool)) R (r |m1|))\n"
            "(declare-const |v1| R) \n"
            "(declare-const |v2| R) \n"
            "(declare-const |e| _RP) (assert (_isReal |e|)) (declare-const |w| R) \n"
            "(declare-const |m1| Bool) \n"
            "(declare-const |2m1| Bool) \n"
            "(assert (= |v2| (|step| |v1| (|aop1| |m1| |w| |e|))))\n"
            "(assert (not (= (|step| |v2| |2m1|) (|step| |v2| (|aop1| |2m1| |w| |e|)))))\n"
            "(check-sat)\n");
  EXPECT_NE(s.voteHalt.find("(declare-const |vx| R) \n\n"), std::string::npos);
  // With no message arriving, and is replaced by its unit, true.
  EXPECT_NE(s.voteHalt.find("(assert (not (= |vx| (|step| |vx| true))))\n"), std::string::npos);
}

// The prod in the local definition becomes m1, the sum m2 and the or m3, and step takes them in
// that order. The vote-to-halt call passes their units in the same order: 1, 0 and false.
TEST(SmtScripts, SeveralAggregationsInListOrder) {
  // The local definition's aggregation comes first.
  const Scripts s = scriptsOf(
      recordD, "",
      "let p = prod [ prev u .^ x | (e, u) <- is v, prev u .^ x > 1 ] in "
      "D (sum [ prev u .^ y + e | (e, u) <- is v, prev u .^ y > 2, e < 3 ] + p) "
      "(if or [ prev u .^ x == 0 | (e, u) <- is v ] then 1 else 2)");
  // The spaces are part of the expected text: a Bool has no range assertion, but the space in
  // front of it stays.
  EXPECT_NE(s.commElim.find(
                "(declare-const |m1| _RP) (assert (_isReal |m1|))  "
                "(declare-const |m2| _RP) (assert (_isReal |m2|))  (declare-const |m3| Bool) \n"
                "(declare-const |2m1| _RP) (assert (_isReal |2m1|))  "
                "(declare-const |2m2| _RP) (assert (_isReal |2m2|))  (declare-const |2m3| Bool) \n"),
            std::string::npos)
      << s.commElim;
  EXPECT_NE(s.commElim.find("(assert (= |v2| (|step| |v1| (|aop1| |m1| |w| |e|) "
                            "(|aop2| |m2| |w| |e|) (|aop3| |m3| |w| |e|))))\n"),
            std::string::npos);
  // The operator takes the edge value e even when, as here, its body does not use it.
  EXPECT_NE(s.commElim.find("(define-fun |aop3| ((|mx| Bool) (|vx| D) (|e| _RP)) Bool "
                            "(or (_eq (x |vx|) (_rv 0)) |mx|))\n\n"),
            std::string::npos);
  // The guard: every condition in list order, the last innermost.
  EXPECT_NE(s.voteHalt.find("(assert (and (_gt (x |vx|) (_rv 1)) (and (_gt (y |vx|) (_rv 2)) "
                            "(and (_lt |e| (_rv 3)) true))))\n"
                            "(assert (not (= |vx| (|step| |vx| (_rv 1) (_rv 0) false))))\n"),
            std::string::npos)
      << s.voteHalt;
}

// The unit must leave the other operand unchanged: the minimum of x and _pinf is x, and so is the
// maximum of x and _ninf.
TEST(SmtScripts, MinimumAndMaximumUnitsAreInfinities) {
  const Scripts s = scriptsOf(recordD, "",
                              "D (minimum [ prev u .^ x | (e, u) <- is v ]) "
                              "(maximum [ prev u .^ y | (e, u) <- is v ])");
  EXPECT_NE(s.voteHalt.find("(assert (not (= |vx| (|step| |vx| _pinf _ninf))))\n"),
            std::string::npos);
  // The new message is the first operand and the accumulated value mx the second.
  EXPECT_NE(s.commElim.find("(_min (x |vx|) |mx|)"), std::string::npos);
  EXPECT_NE(s.commElim.find("(_max (y |vx|) |mx|)"), std::string::npos);
}

}  // namespace
}  // namespace lumbra::testing
