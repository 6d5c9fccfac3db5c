/*
 * Checks the init, step and judge computations that buildFunctions derives from one graph
 * expression bound to the variable n. The results are compared as printed text, names and type
 * annotations. Reads of vertex values go through the merged record: data_ plus a variable name
 * picks the phase, and _snd the value in its pair. The environment is passed by reference because
 * fresh names and type variables advance its uniqId, so tests that look at the counter start from
 * their own environment. The last test covers the type bindings for a judge.
 */
#include "normalize/phase_functions.h"

#include <gtest/gtest.h>

#include <functional>

#include "ast/error.h"
#include "ast/printer.h"
#include "typed_trees.h"

namespace lumbra {
namespace {

using namespace lumbra::normtest;

const DTypeTerm kBool = typeDTBool();
const DTypeTerm kInt = typeDTInt();

// The counter starts at 0x400, so a name drawn first ends in X400, the number in hex.
DEnvGV envWith(std::vector<DGroundDef> defs) {
  return DEnvGV{{{}},     {}, {},     std::nullopt, std::move(defs),
                graphN(), {}, "main", 0x400,        {recordSpecN()}};
}

// fa initializes a vertex, fs is a step function, and gf is a graph function whose result is its
// local variable r.
std::vector<DGroundDef> commonDefs() {
  return {vertInit("fa"), vertComp("fs"),
          graphFun("gf", "p", {graphVarDef("r", gmap("fa", "p"))}, "r")};
}

const DVar kN{"n", ty(graphN())};
// Vertex types by graph variable: h is the input of most expressions below, r the result of gf and
// n the variable being defined. A name that is missing here makes the build fail, as q does in
// Failures.
const TypeList kTypes{{"h", recordN()}, {"r", recordN()}, {"n", recordN()}};

VCTriple build(DEnvGV& env, const DGraphExpr& e, const TypeList& types = kTypes) {
  return buildFunctions(env, "main", e, kN, types, getDefs(env));
}

std::string localBody(const DDefVertComp& vc, size_t i) {
  return flatE2(vc.defs.at(i).as<DDefVar>().body);
}
std::string localName(const DDefVertComp& vc, size_t i) {
  return vc.defs.at(i).as<DDefVar>().name.name;
}

// The type of a computation over the input graph's vertices returning the given type.
DTypeTerm compType(const DTypeTerm& vertexType, const DTypeTerm& result) {
  // This is the type of prev and curr. Their vertex argument has the type variable tY as its value
  // type, while v itself has the concrete record type.
  const DTypeTerm table = typeFunction({typeVertex({typeVar("tY"), kInt}), vertexType});
  return typeFunction({typeVertex({recordN(), kInt}), table, table, result});
}

// Map, copy and zip share this judge: the constant True ends the phase without looking at a
// vertex. Definition and name both carry the type of the whole computation, with Bool as its
// result.
void expectTrueJudge(const DDefVertComp& judge, const DTypeTerm& vertexType) {
  EXPECT_EQ(getName(judge), "n_judge");
  EXPECT_TRUE(judge.defs.empty());
  EXPECT_EQ(flatE2(judge.body), "True");
  EXPECT_EQ(getType(judge.body), kBool);
  EXPECT_EQ(getData(judge), Ann(ty(compType(vertexType, kBool))));
  EXPECT_EQ(getData(judge.name), getData(judge));
}

// h is the variable mapped over, so the read of the vertex in fa becomes a read of data_h from the
// previous record. init keeps the name of the user's function.
TEST(PhaseFunctions, MapOverAGraphVariable) {
  DEnvGV env = envWith(commonDefs());
  const VCTriple t = build(env, gmap("fa", "h"));
  EXPECT_EQ(getName(t.init), "fa");
  EXPECT_EQ(localBody(t.init, 0), "prev v.^data_h.^_snd.^d");
  EXPECT_EQ(flatE2(t.init.body), "N (x)");
  EXPECT_EQ(getData(t.init.name), getData(t.init));
  EXPECT_EQ(t.step.defs.size(), 0u);
  EXPECT_EQ(t.step.body, t.init.body);
  expectTrueJudge(t.judge, recordN());
}

// init reads data_h, the input of the loop, and step reads data_n, the loop's own value. Under
// Fix, agg_n says whether all values are equal in prev and curr, and the test on step_main keeps
// the judge false at step 0 whatever agg_n gives. Under Iter 10, iter_n holds 10 and the judge is
// true once step_main in the previous record equals 10.
TEST(PhaseFunctions, LoopJudges) {
  struct Case {
    const char* what;
    DTermination term;
    std::string local;
    std::string localText;
    DTypeTerm localType;
    std::string judge;
  };
  const std::vector<Case> cases{
      {"fixpoint", DTermF{ty(solid("T"))}, "agg_n",
       "and [ (prev u.^data_n.^_snd) == (curr u.^data_n.^_snd) | u <- g ] ", kBool,
       "((prev v.^step_main) > (0)) && (agg_n)"},
      {"count", DTermI{intConst(10), ty(solid("T"))}, "iter_n", "10", kInt,
       "(prev v.^step_main) == (iter_n)"},
  };
  for (const Case& c : cases) {
    // A new environment for each case resets the counter, so the check at the end measures this
    // build alone.
    DEnvGV env = envWith(commonDefs());
    const VCTriple t = build(env, loop("fa", "fs", c.term, "h"));
    EXPECT_EQ(localBody(t.init, 0), "prev v.^data_h.^_snd.^d") << c.what;
    EXPECT_EQ(getName(t.step), "fs") << c.what;
    EXPECT_EQ(localBody(t.step, 0), "(prev v.^data_n.^_snd.^d) + (1)") << c.what;
    EXPECT_EQ(getData(t.step.name), getData(t.step)) << c.what;
    EXPECT_EQ(getName(t.judge), "n_judge") << c.what;
    ASSERT_EQ(t.judge.defs.size(), 1u) << c.what;
    const DDefVar& local = t.judge.defs[0].as<DDefVar>();
    EXPECT_EQ(local.name.name, c.local) << c.what;
    EXPECT_EQ(flatE2(local.body), c.localText) << c.what;
    EXPECT_EQ(getData(local), Ann(ty(c.localType))) << c.what;
    EXPECT_EQ(getData(local.name), Ann(ty(c.localType))) << c.what;
    EXPECT_EQ(flatE2(t.judge.body), c.judge) << c.what;
    EXPECT_EQ(getType(t.judge.body), kBool) << c.what;
    EXPECT_EQ(getData(t.judge), Ann(ty(compType(recordN(), kBool)))) << c.what;
    EXPECT_GT(env.uniqId, 0x400) << c.what;  // the typings drew type variables
  }
}

// The condition holds when some vertex has a d above 5. The value of u is read from curr under
// data_n, the loop's own field. The aggregation moves into a local and the body only names it;
// unlike the fixpoint judge it has no guard on the step number.
TEST(PhaseFunctions, ConditionalLoopLiftsTheConditionsAggregation) {
  const DExpr valD = DFieldAcc{DVal{DVar{"u", ty(typeVertex({recordN(), kInt}))}, ty(recordN())},
                               {DField{"d", ty(kInt)}},
                               ty(kInt)};
  const DExpr cond = DAggr{DAggOr{ty(kBool)},
                           binOp(">", valD, intConst(5), kBool),
                           DGenG{ty(solid("G"))},
                           {},
                           ty(kBool)};
  DEnvGV env = envWith(commonDefs());
  const VCTriple t = build(env, loop("fa", "fs", DTermU{cond, ty(solid("T"))}, "h"));
  ASSERT_EQ(t.judge.defs.size(), 1u);
  EXPECT_EQ(localName(t.judge, 0), "agg_X400");
  EXPECT_EQ(localBody(t.judge, 0), "or [ (curr u.^data_n.^_snd.^d) > (5) | u <- g ] ");
  EXPECT_EQ(flatE2(t.judge.body), "agg_X400");
  // The whole build drew one number, the one in agg_X400.
  EXPECT_EQ(env.uniqId, 0x401);
}

// The step does not apply gf itself: it copies data_r, the value of gf's result variable, into n.
// The judge tests step_n, the counter of this iteration, where the loops above test step_main.
TEST(PhaseFunctions, IterationCopiesTheGraphFunctionsResult) {
  DEnvGV env = envWith(commonDefs());
  const VCTriple t = build(env, giter("fa", "gf", DTermF{ty(solid("T"))}, "h"));
  EXPECT_EQ(getName(t.init), "fa");
  EXPECT_EQ(localBody(t.init, 0), "prev v.^data_h.^_snd.^d");
  EXPECT_EQ(getName(t.step), "n_ft");
  ASSERT_EQ(t.step.defs.size(), 1u);
  // Searching backwards from position 0 makes this a prefix test. The number is left open, since
  // it depends on what else was drawn from the counter before.
  EXPECT_EQ(localName(t.step, 0).rfind("var_X", 0), 0u);
  EXPECT_EQ(localBody(t.step, 0), "prev v.^data_r.^_snd.^d");
  EXPECT_EQ(flatE2(t.step.body), "N (" + localName(t.step, 0) + ")");
  EXPECT_EQ(getData(t.step), Ann(ty(compType(recordN(), recordN()))));
  EXPECT_EQ(localName(t.judge, 0), "agg_n");
  EXPECT_EQ(flatE2(t.judge.body), "((prev v.^step_n) > (0)) && (agg_n)");
}

// A bare graph variable brings no user function to take a name from, so init is called n_f0 after
// the variable being defined. The copy goes field by field: d of data_h is read into a local and N
// is rebuilt from it.
TEST(PhaseFunctions, CopyOfAGraphVariable) {
  DEnvGV env = envWith(commonDefs());
  const VCTriple t = build(env, graphOfN("h"));
  EXPECT_EQ(getName(t.init), "n_f0");
  ASSERT_EQ(t.init.defs.size(), 1u);
  EXPECT_EQ(localBody(t.init, 0), "prev v.^data_h.^_snd.^d");
  EXPECT_EQ(flatE2(t.init.body), "N (" + localName(t.init, 0) + ")");
  EXPECT_EQ(getData(t.init), Ann(ty(compType(recordN(), recordN()))));
  EXPECT_TRUE(t.step.defs.empty());
  EXPECT_EQ(t.step.body, t.init.body);
  expectTrueJudge(t.judge, recordN());
}

// Both inputs are read whole, as the _snd of their phases, so no locals are needed and step equals
// init, name included. The types must say that n holds the pair, because the default table gives
// it a plain N.
TEST(PhaseFunctions, ZipOfTwoGraphVariables) {
  const DTypeTerm pair = typePair({recordN(), recordN()});
  const TypeList types{{"g1", recordN()}, {"g2", recordN()}, {"n", pair}};
  DEnvGV env = envWith(commonDefs());
  const VCTriple t =
      build(env, DGZip{graphOfN("g1"), graphOfN("g2"), ty(typeGraph({pair, kInt}))}, types);
  EXPECT_EQ(getName(t.init), "n_f0");
  EXPECT_TRUE(t.init.defs.empty());
  EXPECT_EQ(flatE2(t.init.body), "Pair (prev v.^data_g1.^_snd) (prev v.^data_g2.^_snd)");
  EXPECT_EQ(getType(t.init.body), pair);
  EXPECT_EQ(t.step, t.init);
  expectTrueJudge(t.judge, pair);
}

// Returns the message of a UserError, or a fixed text when nothing is thrown, which then fails the
// comparison. An exception of an unrelated type passes through and fails the calling test.
std::string userError(const std::function<void()>& f) {
  try {
    f();
  } catch (const UserError& e) {
    return e.what();
  }
  return "no error";
}

// The input of a combinator must be a plain graph variable with a known vertex type, and its
// functions must be of the right kind. One environment can serve several failing builds because
// the messages contain no fresh names.
TEST(PhaseFunctions, Failures) {
  DEnvGV env = envWith(commonDefs());
  EXPECT_EQ(userError([&] {
              build(env, DGMap{fun("fa"), gmap("fa", "h"), ty(graphN())});
            }),
            "cannot normalize the nested graph expression gmap fa (gmap fa (h))");
  EXPECT_EQ(userError([&] {
              build(env, DPregel{fun("fa"), fun("fs"), DTermF{ty(solid("T"))}, gmap("fa", "h"),
                                 ty(graphN())});
            }),
            "cannot normalize the nested graph expression lumbra fa fs Fix (gmap fa (h))");
  EXPECT_EQ(userError([&] { build(env, giter("fa", "fa", DTermF{ty(solid("T"))}, "h")); }),
            "why doesn't ft has this from?");
  // Starts from a graph function that returns its parameter and replaces the result with a map. gm
  // is then a graph function without a result variable to copy from, and gets the same message as
  // fa, which is not a graph function at all.
  DDefGraphFun mapResult = graphFun("gm", "p", {}, "p").as<DGDefGF>().def;
  mapResult.result = gmap("fa", "p");
  DEnvGV withMap = envWith({vertInit("fa"), DGDefGF{mapResult, ty(solid("F"))}});
  EXPECT_EQ(userError([&] { build(withMap, giter("fa", "gm", DTermF{ty(solid("T"))}, "h")); }),
            "why doesn't ft has this from?");
  EXPECT_EQ(userError([&] { build(env, gmap("fa", "q")); }),
            "why? q is not found in [(\"h\",DTypeTerm \"N\" []),(\"r\",DTypeTerm \"N\" []),"
            "(\"n\",DTypeTerm \"N\" [])]");
  EXPECT_EQ(userError([&] { build(env, gmap("fs", "h")); }),
            "fs is not a vertex function of the program: a graph combinator needs a function "
            "f v = ... defined in the program");
  EXPECT_EQ(userError([&] { build(env, loop("fa", "fa", DTermF{ty(solid("T"))}, "h")); }),
            "fa is not a step function of the program: a graph combinator needs a function "
            "f v prev curr = ... defined in the program");
  EXPECT_THROW(build(env, loop("fa", "fs", DTermV2H{ty(solid("T"))}, "h")), InternalError);
}

// The variable is passed as x and becomes data_x, whereas the step fields arrive with their full
// names. A data field maps the merged record to a pair of Bool and value, a step field maps it to
// Int.
TEST(PhaseFunctions, JudgeBindings) {
  const TypeBindList b =
      buildJudgeVCEnv(recordN(), kInt, "main", {{"x", recordN()}}, {"step_main", "step_x"});
  const DTypeTerm r = solid("NData_main");
  const DTypeTerm table = typeFunction({typeVertex({typeVar("tX"), kInt}), r});
  const TypeBindList head{{"@@ResultingType@@", r},
                          {"v", typeVertex({recordN(), kInt})},
                          {"prev", table},
                          {"curr", table},
                          {"data_x", typeFunction({r, typePair({kBool, recordN()})})},
                          {"step_main", typeFunction({r, kInt})},
                          {"step_x", typeFunction({r, kInt})},
                          {"g", graphN()}};
  // Stops the test on a size mismatch, because the iterators below would run past the end of a
  // shorter list.
  ASSERT_EQ(b.size(), head.size() + initEnv().size());
  EXPECT_EQ(TypeBindList(b.begin(), b.begin() + head.size()), head);
  EXPECT_EQ(TypeBindList(b.begin() + head.size(), b.end()), initEnv());
}

}  // namespace
}  // namespace lumbra
