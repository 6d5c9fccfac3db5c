/*
 * Runs graph-variable extraction on small typed programs and checks the resulting chain of phases,
 * then tests the renaming of a graph function's parameter on a hand-built phase. A program goes
 * through runExtractGV into an environment, whose stored chain is turned oldest first and either
 * reduced to names and links or searched for one phase. From that phase the tests read the init,
 * step and judge computations as printed text. Rejected programs are told apart by kind: some give
 * a user error message, one an InternalError.
 */
#include "normalize/extract_graph_vars.h"

#include <gtest/gtest.h>

#include "user_error.h"

#include <algorithm>
#include <functional>

#include "ast/error.h"
#include "ast/printer.h"
#include "typed_trees.h"

namespace lumbra {
namespace {

using namespace lumbra::normtest;

// Reduced view of a PhaseEntry without its type and functions, so that a whole chain can be
// compared with one equality. An empty next marks the end of the chain.
struct Phase {
  std::string name;
  std::string next;
  std::string stay;
  bool operator==(const Phase&) const = default;
};

// Lets GoogleTest print a readable chain when a comparison of phases fails.
std::ostream& operator<<(std::ostream& os, const Phase& p) {
  return os << "(" << p.name << ", next " << p.next << ", stay " << p.stay << ")";
}

// The program's chain, oldest phase first.
std::vector<PhaseEntry> phases(const DEnvGV& env) {
  EXPECT_EQ(env.vars.size(), 1u);
  // The chain is stored newest phase first, so the reverse iterators put the first phase to run at
  // the front.
  std::vector<PhaseEntry> out(env.vars.front().rbegin(), env.vars.front().rend());
  return out;
}

std::vector<Phase> shape(const DEnvGV& env) {
  std::vector<Phase> out;
  for (const PhaseEntry& e : phases(env)) out.push_back({e.name, e.next, e.stay});
  return out;
}

// Returns a reference into ps, so the caller must keep that vector alive while using the result;
// passing a temporary would leave it dangling. An unknown name throws, which fails the test
// instead of reading past the end.
const PhaseEntry& phase(const std::vector<PhaseEntry>& ps, const std::string& name) {
  const auto it =
      std::find_if(ps.begin(), ps.end(), [&](const PhaseEntry& e) { return e.name == name; });
  if (it == ps.end()) throw std::runtime_error("no phase " + name);
  return *it;
}

// Prints the body of the i-th local definition, which must be a variable definition. The index is
// bounds-checked by at().
std::string localBody(const DDefVertComp& vc, size_t i) {
  return flatE2(vc.defs.at(i).as<DDefVar>().body);
}

DGroundDef mapIn(const std::string& name, const std::string& input) {
  return groundGV(name, gmap("fa", input));
}

// g1, then v iterating the graph function gf over g1; gf's body phases are a (a map over the
// parameter p) and then b (a fixpoint loop over a).
DProgramSpec iterationProgram() {
  return programN({vertInit("fa"), vertComp("fs"), mapIn("g1", "g"),
                   graphFun("gf", "p",
                            {graphVarDef("a", gmap("fa", "p")),
                             graphVarDef("b", loop("fa", "fs", DTermF{ty(solid("Term"))}, "a"))},
                            "b"),
                   groundGV("v", giter("fa", "gf", DTermI{intConst(3), ty(solid("Term"))}, "g1"))},
                  "v");
}

TEST(ExtractGraphVars, IterationSplicesTheGraphFunctionsChain) {
  const DEnvGV env = runExtractGV(iterationProgram(), 0x400);
  // The run goes g1, v, then around a, b, v until v is done: v's stay link points at a, the first
  // body phase, and b's next link leads back to v. The body phases stand before v in the chain
  // although v is what iterates them.
  EXPECT_EQ(shape(env), (std::vector<Phase>{
                            {"g1", "v", "g1"}, {"a", "b", "a"}, {"b", "v", "b"}, {"v", "", "a"}}));
  EXPECT_EQ(env.initVar, std::optional<std::string>("g1"));
  EXPECT_EQ(env.iters, (std::vector<std::string>{"v"}));
  EXPECT_TRUE(env.loops.empty());
  // The graph function was taken out of loops when its phases were spliced in; one that nothing
  // iterates stays there, as ChainShapes checks.
  EXPECT_TRUE(env.groundDefs.empty());
  std::vector<std::string> typed;
  for (const auto& [name, type] : env.typeInfoOf) {
    typed.push_back(name);
    EXPECT_EQ(type, recordN()) << name;
  }
  // Newest first, like the stored chain. The parameter p has a type entry although it never
  // becomes a phase.
  EXPECT_EQ(typed, (std::vector<std::string>{"v", "b", "a", "p", "g1"}));
  EXPECT_EQ(env.theProgName, "main");
  // Growth alone is checked, so the test does not depend on how many fresh ids are drawn.
  EXPECT_GT(env.uniqId, 0x400);
}

TEST(ExtractGraphVars, PhasesReadTheirInputsThroughTheMergedRecord) {
  const std::vector<PhaseEntry> ps = phases(runExtractGV(iterationProgram(), 0x400));
  // A map over the input graph g still reads its val table.
  const VCTriple& g1 = phase(ps, "g1").functions;
  // The first phase reads the input graph, which has no data field in the merged record, hence val
  // instead of prev.
  EXPECT_EQ(localBody(g1.init, 0), "val v.^d");
  EXPECT_EQ(g1.step.defs.size(), 0u);
  EXPECT_EQ(flatE2(g1.step.body), "N (x)");
  EXPECT_EQ(getName(g1.judge), "g1_judge");
  EXPECT_EQ(flatE2(g1.judge.body), "True");
  // Inside the graph function the parameter p's data field now names the iteration phase.
  EXPECT_EQ(localBody(phase(ps, "a").functions.init, 0), "prev v.^data_v.^_snd.^d");
  const VCTriple& b = phase(ps, "b").functions;
  EXPECT_EQ(localBody(b.init, 0), "prev v.^data_a.^_snd.^d");
  EXPECT_EQ(getName(b.step), "fs");
  EXPECT_EQ(localBody(b.step, 0), "(prev v.^data_b.^_snd.^d) + (1)");
  EXPECT_EQ(getName(b.judge), "b_judge");
  EXPECT_EQ(b.judge.defs.at(0).as<DDefVar>().name.name, "agg_b");
  // The judge cannot hold while the previous step_main is 0, whatever agg_b yields.
  EXPECT_EQ(flatE2(b.judge.body), "((prev v.^step_main) > (0)) && (agg_b)");
  // The iteration phase starts from g1, copies the result phase b and counts its own steps.
  const VCTriple& v = phase(ps, "v").functions;
  EXPECT_EQ(localBody(v.init, 0), "prev v.^data_g1.^_snd.^d");
  EXPECT_EQ(getName(v.step), "v_ft");
  ASSERT_EQ(v.step.defs.size(), 1u);
  // The generated suffix is not fixed, so the prefix is checked and the real name is reused below
  // to show that the step's result refers to this definition.
  const std::string var = v.step.defs[0].as<DDefVar>().name.name;
  EXPECT_EQ(var.rfind("var_X", 0), 0u) << var;
  EXPECT_EQ(localBody(v.step, 0), "prev v.^data_b.^_snd.^d");
  EXPECT_EQ(flatE2(v.step.body), "N (" + var + ")");
  EXPECT_EQ(getName(v.judge), "v_judge");
  EXPECT_EQ(v.judge.defs.at(0).as<DDefVar>().name.name, "iter_v");
  EXPECT_EQ(localBody(v.judge, 0), "3");
  // With the bound 3 stored in iter_v, the phase ends once the previous step_v equals 3.
  EXPECT_EQ(flatE2(v.judge.body), "(prev v.^step_v) == (iter_v)");
}

TEST(ExtractGraphVars, ChainShapes) {
  struct Case {
    const char* what;
    DProgramSpec program;
    std::vector<Phase> expected;
    std::string initVar;
  };
  // In the third row gf is declared first, yet the chain starts at g1, because the body is placed
  // where v iterates it. Having a single body phase, a is both the phase that leads to v and the
  // one v returns to.
  const std::vector<Case> cases{
      {"only the result variable",
       programN({vertInit("fa"), mapIn("r", "g")}, "r"),
       {{"r", "", "r"}},
       "r"},
      {"two ordinary variables",
       programN({vertInit("fa"), mapIn("g1", "g"), mapIn("g2", "g1")}, "g2"),
       {{"g1", "g2", "g1"}, {"g2", "", "g2"}},
       "g1"},
      {"a graph function before every top-level variable",
       programN({vertInit("fa"), graphFun("gf", "p", {graphVarDef("a", gmap("fa", "p"))}, "a"),
                 mapIn("g1", "g"), groundGV("v", giter("fa", "gf", DTermF{ty(solid("T"))}, "g1"))},
                "v"),
       {{"g1", "v", "g1"}, {"a", "v", "a"}, {"v", "", "a"}},
       "g1"},
      {"a graph function nothing iterates",
       programN({vertInit("fa"), graphFun("gf", "p", {graphVarDef("a", gmap("fa", "p"))}, "a"),
                 mapIn("r", "g")},
                "r"),
       {{"r", "", "r"}},
       "r"},
  };
  for (const Case& c : cases) {
    const DEnvGV env = runExtractGV(c.program, 0x400);
    EXPECT_EQ(shape(env), c.expected) << c.what;
    EXPECT_EQ(env.initVar, std::optional<std::string>(c.initVar)) << c.what;
  }
  // Index 3 is the row whose graph function nothing iterates, so this lookup depends on the order
  // of the table.
  const DEnvGV unused = runExtractGV(cases[3].program, 0x400);
  ASSERT_EQ(unused.loops.size(), 1u);
  EXPECT_EQ(unused.loops[0].first, "gf");
}

std::string userError(const std::function<void()>& f) { return testing::userErrorOf(f); }

TEST(ExtractGraphVars, Failures) {
  const DGroundDef gf = graphFun("gf", "p", {graphVarDef("a", gmap("fa", "p"))}, "a");
  // Both v and w iterate gf. The first use takes its phases, so the second finds none left.
  const DProgramSpec twice =
      programN({vertInit("fa"), gf, mapIn("g1", "g"),
                groundGV("v", giter("fa", "gf", DTermF{ty(solid("T"))}, "g1")),
                groundGV("w", giter("fa", "gf", DTermF{ty(solid("T"))}, "v"))},
               "w");
  EXPECT_EQ(userError([&] { runExtractGV(twice, 0x400); }),
            "something wrong with dependency info.?");
  // Here gf is declared after v, so it is not yet known when v is reached and the same message
  // results.
  const DProgramSpec before =
      programN({vertInit("fa"), mapIn("g1", "g"),
                groundGV("v", giter("fa", "gf", DTermF{ty(solid("T"))}, "g1")), gf},
               "v");
  EXPECT_EQ(userError([&] { runExtractGV(before, 0x400); }),
            "something wrong with dependency info.?");
  // With no variables in its body, gf offers no phase that v could return to.
  const DProgramSpec empty =
      programN({vertInit("fa"), graphFun("gf", "p", {}, "p"), mapIn("g1", "g"),
                groundGV("v", giter("fa", "gf", DTermF{ty(solid("T"))}, "g1"))},
               "v");
  EXPECT_EQ(userError([&] { runExtractGV(empty, 0x400); }),
            "the graph function gf iterated by v defines no graph variable");
  DProgramSpec untyped = programN({}, "g");
  untyped.prog.ann = ty(solid("Graph"));
  EXPECT_THROW(runExtractGV(untyped, 0), InternalError);
}

TEST(ExtractGraphVars, RenamesOnlyTheParametersDataField) {
  const auto read = [](const std::string& field) -> DExpr {
    return DFieldAcc{DPrev{DVar{"v", ty(solid("V"))}, ty(solid("R"))},
                     {DField{field, ty(solid("P"))}, DField{"_snd", ty(recordN())}},
                     ty(recordN())};
  };
  // The edge field deliberately shares the name data_p. Renaming applies to vertex reads, so this
  // access must come back unchanged.
  const DExpr edge =
      DFieldAccE{DEdge{ty(typeDTInt())}, {DField{"data_p", ty(typeDTInt())}}, ty(typeDTInt())};
  const DExpr body = DAggr{DAggSum{ty(typeDTInt())},
                           read("data_p"),
                           DGenI{ty(solid("G"))},
                           {read("data_q"), edge},
                           ty(typeDTInt())};
  const DDefVertComp vc{
      DFunName{"c", ty(solid("C"))}, {intDef("z", read("data_p"))}, body, ty(solid("C"))};
  // The same computation fills init, step and judge, so a component that the renaming skipped
  // would still show data_p.
  const PhaseEntry entry{"a", recordN(), "b", "a", VCTriple{vc, vc, vc}};
  const PhaseEntry out = replaceInputGraphName("p", "v", entry);
  EXPECT_EQ(out.name, "a");
  EXPECT_EQ(out.next, "b");
  EXPECT_EQ(out.stay, "a");
  for (const DDefVertComp* c : {&out.functions.init, &out.functions.step, &out.functions.judge}) {
    EXPECT_EQ(localBody(*c, 0), "prev v.^data_v.^_snd");
    const DAggr& agg = c->body.as<DAggr>();
    EXPECT_EQ(flatE2(*agg.body), "prev v.^data_v.^_snd");
    // data_q belongs to another phase and must survive, while data_p in the aggregation body
    // beside it becomes data_v.
    EXPECT_EQ(agg.conds.at(0), read("data_q"));
    EXPECT_EQ(agg.conds.at(1), edge);
  }
}

}  // namespace
}  // namespace lumbra
