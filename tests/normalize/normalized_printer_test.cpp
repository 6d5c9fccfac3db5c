/*
 * Prints small normalized programs and checks the generated text, either whole or by fragments. A
 * base program with one phase is built first; the other tests copy it and change the parts they
 * need, so an edit to it reaches them too. The text covers record declarations, one function per
 * phase, the dispatching step function and the initial vertex value. Programs whose parts
 * contradict each other are expected to throw InternalError.
 */
#include "normalize/normalized_printer.h"

#include <gtest/gtest.h>

#include "ast/builders.h"
#include "ast/error.h"

namespace lumbra {
namespace {

DType tInt() { return DTInt{""}; }
DType tBool() { return DTBool{""}; }
DType tDouble() { return DTDouble{""}; }
DType tString() { return DTString{""}; }
DType tRecord(const std::string& n, std::vector<DType> ps = {}) {
  return DTRecord{DConstructor{n, ""}, std::move(ps), ""};
}
// Shape of a phase's data field: a Bool telling whether the phase has ended, then the value.
DType tPair(DType t) { return tRecord("Pair", {tBool(), std::move(t)}); }

// Takes the fields by value because their types are moved into the record; their order is kept.
DRecordSpec record(const std::string& n, std::vector<std::pair<std::string, DType>> fields) {
  DRecordSpec r{DConstructor{n, ""}, {}, ""};
  for (auto& [f, t] : fields) r.fieldTypes.emplace_back(DField{f, ""}, std::move(t));
  return r;
}

// Program main with the single phase r of vertex type Int, staying on itself.
DNormalized singlePhase() {
  const DDefVertComp init = defVertComp("f", {defVar("a", {}, expInt(1))}, expVar("a"));
  const DDefVertComp step = defVertComp("f", {}, expVar("a"));
  const DDefVertComp judge = defVertComp("r_judge", {}, expBool(true));
  // The numbers beside the merged record run parallel to its fields: a phase id for a data field
  // and -1 for a control field. The phase's transition list holds one target, the phase itself, so
  // there is no successor and the printed next falls to 1, one past the last id.
  return DNormalized{
      "main",
      {},
      {record("Node", {{"dist", tInt()}, {"ok", tBool()}})},
      {record("NData_main",
              {{"phase_main", tInt()}, {"step_main", tInt()}, {"data_r", tPair(tInt())}}),
       {-1, -1, 0}},
      {{0, "r", init, step, judge}},
      {{0, {{{}, 0}}}},
      {0},
      {defVar("k", {}, expInt(3))},
  };
}

TEST(PrintNStr, SinglePhaseProgram) {
  const auto [name, text] = printNStrP(singlePhase());
  EXPECT_EQ(name, "main__N10.lmb");
  // In ft_r, d takes the init result while step_main is 0 and the step result afterwards. In ft,
  // step' grows only while the phase stays the same and is not the final number 1: at phase 0 with
  // step_main 4 it becomes 5, and a change of phase resets it to 0. A phase that is not active
  // copies its old data field.
  EXPECT_EQ(
      text,
      "data NData_main = NData_main{phase_main::Int, step_main::Int, data_r::(Pair Bool Int)} "
      "deriving (Eq, Show)\n"
      "data Node = Node{dist::Int, ok::Bool} deriving (Eq, Show)\n"
      "main g = \n"
      "  let k = \n"
      "        3;\n"
      "      ft_r v prev curr = \n"
      "        let a = \n"
      "              1;\n"
      "            d = \n"
      "              if (prev v.^step_main) == (0)\n"
      "              then a\n"
      "              else a;\n"
      "            end = \n"
      "              True\n"
      "        in Pair (end) (d);\n"
      "      ft v prev curr = \n"
      "        let d_r = \n"
      "              if (prev v.^phase_main) == (0)\n"
      "              then ft_r (v) (prev) (curr)\n"
      "              else prev v.^data_r;\n"
      "            p_end = \n"
      "              if (prev v.^phase_main) == (0)\n"
      "              then curr v.^data_r.^_fst\n"
      "              else False;\n"
      "            step' = \n"
      "              if (not ((prev v.^phase_main) == (1))) && "
      "((prev v.^phase_main) == (curr v.^phase_main))\n"
      "              then (prev v.^step_main) + (1)\n"
      "              else 0;\n"
      "            next pid = \n"
      "              if (pid) == (0)\n"
      "              then 1\n"
      "              else 1;\n"
      "            stay pid = \n"
      "              if (pid) == (0)\n"
      "              then 0\n"
      "              else 1;\n"
      "            phase' = \n"
      "              if p_end\n"
      "              then next (prev v.^phase_main)\n"
      "              else stay (prev v.^phase_main)\n"
      "        in NData_main phase' step' d_r;\n"
      "      f0 v = NData_main 0 0 (Pair False 0)\n"
      "  in lumbra f0 ft Fix g\n");
}

// Phase a of record type Node, then the iteration phase v, whose vertex type is a tuple.
DNormalized withIteration() {
  DNormalized n = singlePhase();
  const DDefVertComp c = defVertComp("c", {}, expVar("x"));
  n.iterPhaseIds = {1};
  // step_v is the extra counter of iteration phase 1, yet its number is -1 like the other control
  // fields, as it holds no phase data.
  n.mergedRecord = {record("NData_main", {{"phase_main", tInt()},
                                          {"step_main", tInt()},
                                          {"data_a", tPair(tRecord("Node"))},
                                          {"data_v", tPair(DTTuple{{tInt(), tDouble()}, ""})},
                                          {"data_s", tPair(tString())},
                                          {"step_v", tInt()}}),
                    {-1, -1, 0, 1, 2, -1}};
  n.phases = {{0, "a", c, c, c}, {1, "v", c, c, c}, {2, "s", c, c, c}};
  // The first target is where a phase goes while unfinished and the second where it goes when
  // done. Phase 1 therefore returns to 0 or moves on to 2, and phase 2, with no second target,
  // moves on to 3, the end.
  n.transitions = {{0, {{{}, 0}, {{}, 1}}}, {1, {{{}, 0}, {{}, 2}}}, {2, {{{}, 2}}}};
  n.globalDefs = {};
  return n;
}

TEST(PrintNStr, IterationPhasesAndDefaults) {
  const std::string text = printNStrP(withIteration()).second;
  // Each fragment must occur as one unbroken piece, but their relative order is not checked. While
  // phase 1 runs, s_v turns a step_v of 2 into 3 if p_end is false and into 0 if it is true; in
  // other phases the count is carried over. Starting values follow the types, so Node is filled
  // field by field as Node 0 False and the tuple as (0, 0.0).
  const char* const blocks[] = {
      // No global definitions: the let block starts with the first phase computation.
      "main g = \n  let ft_a v prev curr = \n",
      // An iteration phase counts its supersteps in its own field.
      "      ft_v v prev curr = \n"
      "        let d = \n"
      "              if (prev v.^step_v) == (0)\n",
      "            next pid = \n"
      "              if (pid) == (0)\n"
      "              then 1\n"
      "              else if (pid) == (1)\n"
      "                   then 2\n"
      "                   else if (pid) == (2)\n"
      "                        then 3\n"
      "                        else 3;\n",
      "            phase' = \n"
      "              if p_end\n"
      "              then next (prev v.^phase_main)\n"
      "              else stay (prev v.^phase_main);\n"
      "            s_v = \n"
      "              if (prev v.^phase_main) == (1)\n"
      "              then if not (p_end)\n"
      "                   then (prev v.^step_v) + (1)\n"
      "                   else 0\n"
      "              else prev v.^step_v\n"
      "        in NData_main phase' step' d_a d_v d_s s_v;\n",
      "      f0 v = NData_main 0 0 (Pair False (Node 0 False)) (Pair False (0, 0.0)) "
      "(Pair False \"\") 0\n"
      "  in lumbra f0 ft Fix g\n",
  };
  for (const char* block : blocks) EXPECT_NE(text.find(block), std::string::npos) << block;
}

// A phase that maps to the vertex type of a graph without values: its record is declared nowhere.
TEST(PrintNStr, NullPhaseStartsAsTheEmptyRecord) {
  DNormalized n = singlePhase();
  // Null is accepted without a declaration and starts with no arguments, unlike the undeclared
  // Edge in the last test, which is refused.
  n.mergedRecord.first = record(
      "NData_main", {{"phase_main", tInt()}, {"step_main", tInt()}, {"data_r", tPair(tRecord("Null"))}});
  const std::string text = printNStrP(n).second;
  EXPECT_NE(text.find("      f0 v = NData_main 0 0 (Pair False (Null))\n"), std::string::npos) << text;
}

TEST(PrintNStr, InconsistentProgramsAreInternalErrors) {
  DNormalized twoInitial = singlePhase();
  // Exactly one initial phase is required: two are refused here, and none is refused below even
  // when just the name is asked for.
  twoInitial.initPhases = {0, 0};
  EXPECT_THROW(printNStrP(twoInitial), InternalError);
  DNormalized noInitial = singlePhase();
  noInitial.initPhases = {};
  EXPECT_THROW(getFName(noInitial), InternalError);
  DNormalized strayIteration = singlePhase();
  // No phase has the id 7, so the iteration list refers to nothing.
  strayIteration.iterPhaseIds = {7};
  EXPECT_THROW(ppN(strayIteration), InternalError);
  DNormalized undeclared = singlePhase();
  // Index 2 is data_r. Its initial value would need the fields of Edge, and no record declares
  // them.
  undeclared.mergedRecord.first.fieldTypes[2].second = tPair(tRecord("Edge"));
  EXPECT_THROW(ppN(undeclared), InternalError);
}

}  // namespace
}  // namespace lumbra
