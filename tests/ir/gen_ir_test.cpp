// The translation of whole programs, from source text through the real normalization, and
// the programs it rejects with a clear message.
#include "ir/gen_ir.h"

#include <gtest/gtest.h>

#include "ast/show.h"
#include "ir/classify.h"
#include "ir/names.h"
#include "ir_source.h"
#include "user_error.h"

namespace lumbra {
namespace {

using irtest::namesOf;
using irtest::stateOf;
using irtest::translate;

const char* const kSssp = R"(
data D = D { dist :: Int } deriving (Eq, Show)
sssp g = let init v = D (if vid v == 0 then 0 else 99999999) ;
             step v prev curr = D (min (prev v .^ dist) (minimum [ prev u .^ dist + e | (e, u) <- is v ]))
         in lumbra init step Fix g
)";

bool hasField(const IRProg& p, const std::string& name) {
  for (const std::string& n : namesOf(p.vertexStruct.singleFields))
    if (n == name) return true;
  return false;
}

std::vector<IRState> targets(const IRPhaseComputeProcess& s) {
  std::vector<IRState> out;
  for (const IRTransition& t : s.transitions) out.push_back(std::get<1>(t));
  return out;
}

size_t count(const List<IRStatement>& statements, const std::string& constructor) {
  size_t n = 0;
  for (const IRStatement& s : statements)
    if (show(s).rfind(constructor + " ", 0) == 0) ++n;
  return n;
}

TEST(GenIR, StatesOfAFixpoint) {
  const IRProg p = translate(kSssp);
  // init, judge, step; the judge leaves the program or runs the step again.
  const struct {
    IRState state;
    std::vector<IRState> targets;
    size_t sends;  // in the last transition
  } cases[] = {{{0, 0}, {{0, 1}}, 0}, {{0, 1}, {{-1, 0}, {0, 2}}, 1}, {{0, 2}, {{0, 1}}, 0}};
  ASSERT_EQ(p.compute.processes.size(), 3u);
  for (const auto& c : cases) {
    const IRPhaseComputeProcess& s = stateOf(p, c.state);
    EXPECT_EQ(targets(s), c.targets) << show(c.state);
    EXPECT_EQ(count(std::get<2>(s.transitions.back()).statements, "IRStatementSendN"), c.sends)
        << show(c.state);
    EXPECT_FALSE(s.voteToHalt);
  }
  EXPECT_EQ(namesOf(p.msgStruct.fieldList).size(), 1u);
  EXPECT_EQ(p.aggStruct.fieldList.size(), 1u);  // the fixpoint's termination test
  EXPECT_EQ(namesOf(p.vertexStruct.doubledFields).size(), 1u);
  EXPECT_EQ(namesOf(p.vertexStruct.singleFields), (std::vector<std::string>{"step_sssp", "val"}));
  EXPECT_EQ(p.edgeStruct, (IREdgeStruct{"EdgeData_sssp", {{"e", irIntType()}}}));
  EXPECT_EQ(p.flags, std::make_tuple(false, false, false));
  EXPECT_EQ(p.start, IRState(0, 0));
  EXPECT_FALSE(p.reverseSend);
  EXPECT_TRUE(p.multiSendNames.empty());
}

TEST(GenIR, OptimisationDecisions) {
  const struct {
    const char* name;
    GenIRFlags flags;
    std::vector<SolverResult> results;
    bool notchanged, voteToHalt;
  } cases[] = {
      {"no flags, no results", {}, {}, false, false},
      {"idempotence test", {true, false, false}, {}, true, false},
      {"idempotence test and vote-to-halt", {true, true, true}, {}, true, true},
      {"vote-to-halt alone needs a proof of elimination", {false, true, false}, {}, false, false},
      {"solver result", {}, {{"step", true, true}}, true, true},
      {"the first matching result decides", {}, {{"step", true, false}, {"step", false, true}}, true, false},
  };
  for (const auto& c : cases) {
    const IRProg p = translate(kSssp, c.flags, c.results);
    EXPECT_EQ(hasField(p, "notchanged"), c.notchanged) << c.name;
    EXPECT_EQ(std::get<1>(p.flags), c.voteToHalt) << c.name;
    EXPECT_EQ(std::get<2>(p.flags), c.flags.combineMsgs) << c.name;
  }
}

// Mend: a result names the step function only when the computation's name is the result's
// name followed by renaming suffixes, so "step" does not speak for "step2".
TEST(GenIRMends, SolverResultsMatchOnlyRenamedNames) {
  const struct {
    const char* result;
    const char* comp;
    bool matches;
  } cases[] = {
      {"step", "step_X41d_X426", true}, {"step", "step_X41d", true},
      {"step", "step2_X41c", false},    {"step", "step", false},
      {"step", "step_X", false},        {"step", "step_X41G", false},
      {"step", "step_Y41", false},      {"", "step_X41", false},
      {"step_X41", "step_X41_X42a", true}, {"stepx", "step_X41", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(solverResultMatches(c.result, c.comp), c.matches) << c.result << " " << c.comp;
  const IRProg p = translate(kSssp, {}, {{"ste", true, true}, {"step2", true, true}});
  EXPECT_FALSE(hasField(p, "notchanged"));
  // Of two results that both name the computation, the first in the list decides.
  const std::vector<SolverResult> results{{"step_X41d", false, true}, {"step", true, false}};
  const ClassifyContext context = classifyContext({}, {}, results);
  EXPECT_EQ(findSolverResult(context, "step_X41d_X426"), results[0]);
  EXPECT_EQ(findSolverResult(results, "step_X41d_X426"), results[0]);
  EXPECT_EQ(findSolverResult(context, "step2_X41d"), std::nullopt);
}

// Mend: operands that do not qualify make the test false (or let the other operand decide)
// instead of stopping the translation.
TEST(GenIRMends, IdempotenceTestOnConstantsAndPlainOperands) {
  const GenIRFlags ec{true, false, false};
  const IRProg constantField = translate(R"(
data D = D { dist :: Int, w :: Int } deriving (Eq, Show)
p g = let c = 5 ;
          init v = D (vid v) c ;
          step v prev curr = D (minimum [ prev u .^ dist | (e, u) <- is v ]) c
      in lumbra init step Fix g
)",
                                         ec);
  EXPECT_FALSE(hasField(constantField, "notchanged"));
  const IRProg plainOperand = translate(R"(
data D = D { dist :: Int } deriving (Eq, Show)
p g = let init v = D (vid v) ;
          step v prev curr = let m = prev v .^ dist in D (min m (minimum [ prev u .^ dist | (e, u) <- is v ]))
      in lumbra init step Fix g
)",
                                        ec);
  EXPECT_TRUE(hasField(plainOperand, "notchanged"));
}

// Mend: a step of constants and a judge without aggregations get one state each.
TEST(GenIRMends, ComputationsWithoutDefinitionsGetAState) {
  const IRProg p = translate(R"(
data D = D { x :: Int } deriving (Eq, Show)
p g = let i v = D (vid v) ;
          s v prev curr = D 1 ;
          r = lumbra i s (Until (\g -> False)) g
      in r
)");
  ASSERT_EQ(p.compute.processes.size(), 3u);
  EXPECT_EQ(targets(stateOf(p, {0, 1})), (std::vector<IRState>{{-1, 0}, {0, 2}}));
  EXPECT_EQ(targets(stateOf(p, {0, 2})), (std::vector<IRState>{{0, 1}}));
  // The step's constant field is written by the step's first state.
  EXPECT_EQ(count(stateOf(p, {0, 2}).body.statements, "IRStatementLocal"), 2u);
}

// Mend: a judge over two aggregations reloads in its last state what an earlier state
// aggregated, and that state stores it.
TEST(GenIRMends, JudgeWithTwoAggregations) {
  const IRProg p = translate(R"(
data D = D { x :: Int } deriving (Eq, Show)
p g = let i v = D (vid v) ;
          s v prev curr = D (prev v .^ x + 1) ;
          r = lumbra i s (Until (\g -> maximum [ val u .^ x | u <- g ] > 10 && minimum [ val u .^ x | u <- g ] > 3)) g
      in r
)");
  const IRPhaseComputeProcess& first = stateOf(p, {0, 2});
  const IRPhaseComputeProcess& last = stateOf(p, {0, 3});
  ASSERT_EQ(first.locals.size(), 1u);
  const IRTypedName earlier = first.locals[0];
  EXPECT_TRUE(hasField(p, earlier.first));
  const IRStatement store =
      IRStatementLocal{IRVarVertex{earlier, IRNone{}, {}}, IRVExp{IRVarLocal{earlier}}};
  const IRStatement load =
      IRStatementLocal{IRVarLocal{earlier}, IRVExp{IRVarVertex{earlier, IRNone{}, {}}}};
  EXPECT_EQ(first.body.statements.back(), store);
  EXPECT_EQ(last.locals[0], earlier);
  EXPECT_EQ(last.body.statements[0], load);
}

// Mend: a global constant as a field of the result is written like a constant.
TEST(GenIRMends, ConstantConstructorArgumentIsWritten) {
  const IRProg p = translate(R"(
data D = D { x :: Int } deriving (Eq, Show)
p g = let c = 7 ;
          i v = D c
      in gmap i g
)");
  const IRPhaseComputeProcess& s = stateOf(p, {0, 0});
  ASSERT_EQ(s.body.statements.size(), 1u);
  const auto& write = s.body.statements[0].as<IRStatementLocal>();
  const IRVarLocal* c = write.value.as<IRVExp>().var.tryAs<IRVarLocal>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->var.first.rfind("c_X", 0), 0u) << c->var.first;
  EXPECT_EQ(write.target.as<IRVarVertex>().path.size(), 1u);
}

std::string errorOf(const std::string& source) {
  return testing::userErrorOf([&] { translate(source); });
}

std::string program(const std::string& defs, const std::string& result = "gmap i g") {
  return "data D = D { x :: Int } deriving (Eq, Show)\np g = let " + defs + "\n in " + result +
         "\n";
}

// Mends: valid programs that no vertex program can express end with a message naming the
// construct and the program.
TEST(GenIRMends, ClearErrors) {
  const struct {
    const char* name;
    std::string source;
    std::vector<std::string> mentions;
  } cases[] = {
      {"receiver's previous value in a message",
       program("i v = D (vid v) ;\n"
               "s v prev curr = D (minimum [ prev u .^ x + prev v .^ x | (e, u) <- is v ])",
               "lumbra i s Fix g"),
       {"program p: ", "minimum", "reads the receiving vertex", "prev v"}},
      {"receiver's value table in a message",
       program("i v = D (sum [ val v .^ x | (e, u) <- rs v ])"),
       {"program p: ", "reads the receiving vertex", "val v"}},
      {"receiver's local in a message",
       program("i v = let k = vid v * 2 in D (sum [ k | (e, u) <- is v ])"),
       {"program p: ", "reads the receiving vertex"}},
      {"aggregation at program level", program("t = sum [ 1 | u <- g ] ;\n i v = D t"),
       {"program p: ", "sum [ 1 | u <- g ]", "program-level definition"}},
      {"fst", program("i v = D (fst (vid v, 1))"), {"program p: ", "the function fst"}},
      {"snd", program("i v = D (snd (1, vid v))"), {"program p: ", "the function snd"}},
      {"bot", program("i v = D (if vid v == 0 then bot else 1)"), {"program p: ", "the function bot"}},
      {"tuple definition", program("i v = let (a, b) = (vid v, 1) in D a"),
       {"program p: ", "the tuple definition"}},
      {"record inside the vertex value",
       "data E = E { y :: Int } deriving (Eq, Show)\n"
       "data D = D { e :: E } deriving (Eq, Show)\n"
       "p g = let i v = D (E (vid v)) in gmap i g\n",
       {"program p: ", "the field e", "vertex value"}},
      // Found by fuzzing: no use fixes the input graph's edge or vertex type, which stays Null.
      {"vertex value of the open edge type",
       "p g = let i v = sum [ e | (e, u) <- is v ] in gmap i g\n",
       {"program p: ", "sum [ e | (e, u) <- is v ]", "input graph's vertex or edge values"}},
      {"open edge values compared",
       program("i v = D (sum [ if e == e then 1 else 0 | (e, u) <- is v ])"),
       {"program p: ", "\"e\"", "input graph's vertex or edge values"}},
      {"open vertex values compared",
       program("i v = D (sum [ if val u == val u then 1 else 0 | (e, u) <- is v ])"),
       {"program p: ", "\"val u\"", "input graph's vertex or edge values"}},
  };
  for (const auto& c : cases) {
    const std::string message = errorOf(c.source);
    for (const std::string& m : c.mentions)
      EXPECT_NE(message.find(m), std::string::npos) << c.name << ": " << message;
  }
}

// Mend: ten superstep groups would give a state the number of the next phase's first.
TEST(GenIRMends, TooManyStatesInAPhase) {
  // Every aggregation of current values in the judge opens a state of its own: 7 give
  // 1 + 8 + 1 states.
  const auto until = [](int aggregations) {
    std::string sum = "0";
    for (int i = 0; i < aggregations; ++i) sum += " + maximum [ val u .^ x | u <- g ]";
    return program("i v = D (vid v) ;\n s v prev curr = D (prev v .^ x + 1)",
                   "lumbra i s (Until (\\g -> " + sum + " > 100)) g");
  };
  EXPECT_NE(errorOf(until(7)).find("program p: the phase "), std::string::npos) << errorOf(until(7));
  EXPECT_EQ(errorOf(until(6)), "no error");  // 1 + 7 + 1 states
}

// Mend: a map phase's last state has no successor group in its own phase and sends nothing.
TEST(GenIRMends, MapPhaseEndsWithoutSends) {
  const IRProg p = translate(program("i v = D (sum [ 1 | (e, u) <- is v ])"));
  ASSERT_EQ(p.compute.processes.size(), 2u);
  const IRPhaseComputeProcess& last = stateOf(p, {0, 1});
  ASSERT_EQ(last.transitions.size(), 1u);
  EXPECT_EQ(std::get<1>(last.transitions[0]), IRState(-1, 0));
  EXPECT_TRUE(std::get<2>(last.transitions[0]).statements.empty());
  EXPECT_EQ(count(std::get<2>(stateOf(p, {0, 0}).transitions[0]).statements, "IRStatementSendN"), 1u);
}

}  // namespace
}  // namespace lumbra
