/*
 * Tests the pass that takes aggregations out of expressions and gives them definitions of their
 * own, leaving behind a variable named agg_X plus a hexadecimal number. The functions take the
 * next unused number and return the one to use next along with the rewritten tree, so calls can be
 * chained without repeating a name. Dependency lists are recomputed as well, which is why expected
 * trees are built with computeDependency from the same typed input. Aggregations in termination
 * conditions stay in place unless aggExtractionE is called on the predicate itself.
 */
#include "passes/aggregator_extraction.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "passes/dependency.h"
#include "typed_trees.h"

namespace lumbra {
namespace {

using namespace lumbra::test;

// A reference to a lifted aggregation of type t.
DExpr liftedRef(const std::string& name, const DTypeTerm& t) {
  return DVExp{DVar{name, data(t, {name})}, data(t, {name})};
}

// The definition agg = aggregation that the pass should make from the typed aggregation.
DSmplDef liftedDef(const std::string& name, const DExpr& typedAggr) {
  // The variable lists its own name, unlike that of an ordinary definition, which gets the list of
  // the body. The definition as a whole takes the body's type and list.
  const DExpr body = computeDependency(typedAggr);
  const DTypeTerm& t = getType(body);
  return DDefVar{DVar{name, data(t, {name})}, {}, body, getData(body)};
}

const DExpr kMinIn = aggr(DAggMin{""}, prevField("u", "dist"), genIn());
const DExpr kMaxOut = aggr(DAggMax{""}, edgeField("w"), genOut());

TEST(AggExtraction, TwoAggregationsInOneLocalDefinition) {
  // The double type differs from the int of the other aggregation, so it shows that a lifted
  // variable takes the type of its own aggregation.
  const DExpr minIn = setType(typeDTDouble(), typed(kMinIn));
  const DExpr maxOut = typed(kMaxOut);
  const DExpr plus = DFunAp{typed(DFun(DBinOp{"+", ""})), {minIn, maxOut}, data(typeDTInt(), {})};
  DDefVertComp in = typed(vertComp("step", {}, var("a")));
  in.defs = {DDefVar{typed(DVar{"a", ""}), {}, plus, data(typeDTInt(), {})}};

  // Arguments are numbered left to right: minIn gets 400, maxOut gets 401, and 402 comes back as
  // the next unused number.
  const auto [out, counter] = aggExtraction(in, 0x400);
  EXPECT_EQ(counter, 0x402);
  ASSERT_EQ(out.defs.size(), 3u);
  // The most recently completed aggregation comes first, then the earlier one, then the
  // rewritten definition.
  EXPECT_EQ(out.defs[0], liftedDef("agg_X401", maxOut));
  EXPECT_EQ(out.defs[1], liftedDef("agg_X400", minIn));
  EXPECT_EQ(getType(asVar(out.defs[1]).name), typeDTDouble());
  const DDefVar& a = asVar(out.defs[2]);
  EXPECT_EQ(a.name.name, "a");
  const DFunAp& sum = a.body.as<DFunAp>();
  EXPECT_EQ(sum.args[0], liftedRef("agg_X400", typeDTDouble()));
  EXPECT_EQ(sum.args[1], liftedRef("agg_X401", typeDTInt()));
  EXPECT_EQ(depsOf(a), (Names{"+", "agg_X400", "agg_X401"}));
  EXPECT_EQ(depsOf(out.defs[1]), (Names{"v", "minimum", "prev", "dist"}));
  EXPECT_EQ(depsOf(out.defs[0]), (Names{"v", "maximum", "w"}));
  // The lifted names are bound by the new local list.
  EXPECT_EQ(depsOf(out), (Names{"maximum", "w", "minimum", "dist", "+"}));
  EXPECT_EQ(depsOf(out.name), depsOf(out));
}

// The number is written in lowercase hexadecimal, so 0x41f gives agg_X41f. The new definition
// follows b, so locals are defined before an aggregation that might name them. The generator's g
// stays in the list, because a vertex initializer does not bind the graph as a program does.
TEST(AggExtraction, BodyAggregationGoesAfterAllLocals) {
  const DDefVertInit vi = typed(vertInit(
      "init", {defVarT("b", num(1))}, bin("+", var("b"), aggr(DAggSum{""}, num(1), genAll()))));
  const auto [out, counter] = aggExtraction(vi, 0x41f);
  EXPECT_EQ(counter, 0x420);
  ASSERT_EQ(out.defs.size(), 2u);
  EXPECT_EQ(asVar(out.defs[0]).name.name, "b");
  EXPECT_EQ(asVar(out.defs[1]).name.name, "agg_X41f");
  EXPECT_EQ(out.body.as<DFunAp>().args[1], liftedRef("agg_X41f", typeDTInt()));
  EXPECT_EQ(depsOf(out), (Names{"g", "sum", "+"}));
}

TEST(AggExtraction, GroundDefinitionsGetTheirAggregationsBeforeThem) {
  const DProg prog = typed(DProg{
      DFunName{"prog", ""},
      {DGDefSmpl{defVarT("total", aggr(DAggSum{""}, valField("u", "x"), genAll())), ""},
       DGDefSmpl{defVarT("m", bin("+", num(1), aggr(DAggProd{""}, valField("u", "y"), genAll()))),
                 ""}},
      gvar("g"), ""});
  // The pair is kept whole because the lambda below captures out; before C++20 a structured
  // binding cannot be captured.
  const auto result = aggExtraction(prog, 5);
  const DProg& out = result.first;
  EXPECT_EQ(result.second, 7);
  ASSERT_EQ(out.defs.size(), 4u);
  const auto inner = [&](size_t i) { return out.defs[i].as<DGDefSmpl>().def; };
  EXPECT_EQ(inner(0), liftedDef("agg_X5", typed(aggr(DAggSum{""}, valField("u", "x"), genAll()))));
  EXPECT_EQ(out.defs[0].as<DGDefSmpl>().ann, getData(inner(0)));
  EXPECT_EQ(asVar(inner(1)).body, liftedRef("agg_X5", typeDTInt()));
  EXPECT_EQ(asVar(inner(2)).name.name, "agg_X6");
  EXPECT_EQ(depsOf(inner(2)), (Names{"g", "prod", "val", "y"}));
  EXPECT_EQ(asVar(inner(3)).name, (DVar{"m", data(typeDTInt(), {"+", "agg_X6"})}));
  // The lifted names are ground names now.
  EXPECT_EQ(depsOf(out), (Names{"sum", "val", "x", "prod", "y", "+"}));
}

// For both kinds of condition the number stays 9 and the tree equals what computeDependency alone
// gives. Called on the bare predicate, aggExtractionE numbers the operands of && 400 and 401 and
// returns their definitions newest first.
TEST(AggExtraction, TerminationConditionsKeepTheirAggregations) {
  const DExpr count = aggr(DAggSum{""}, num(1), genAll());
  const DExpr pred = bin("&&", aggr(DAggAnd{""}, prevField("u", "done"), genAll()),
                         aggr(DAggOr{""}, currField("u", "x"), genAll()));
  const DGraphExpr iter = typed(pregel("i", "s", DTermI{count, ""}, gvar("g")));
  const DGraphExpr until = typed(pregel("i", "s", DTermU{pred, ""}, gvar("g")));
  for (const DGraphExpr& g : {iter, until}) {
    const auto [out, counter] = aggExtraction(g, 9);
    EXPECT_EQ(counter, 9);
    EXPECT_EQ(out, computeDependency(g));
  }

  // The phase builder lifts the same predicate itself.
  const auto [e, lifted, counter] = aggExtractionE(typed(pred), 0x400);
  EXPECT_EQ(counter, 0x402);
  ASSERT_EQ(lifted.size(), 2u);
  EXPECT_EQ(lifted[0], liftedDef("agg_X401", typed(aggr(DAggOr{""}, currField("u", "x"), genAll()))));
  EXPECT_EQ(asVar(lifted[1]).name.name, "agg_X400");
  EXPECT_EQ(e.as<DFunAp>().args[0], liftedRef("agg_X400", typeDTInt()));
  EXPECT_EQ(depsOf(e), (Names{"&&", "agg_X400", "agg_X401"}));
}

// Termination conditions are not lifted, yet nesting inside them is still refused. The table holds
// closures because the calls go to different functions, and ADD_FAILURE lets the remaining cases
// run after one that did not throw.
TEST(AggExtraction, NestedAggregationIsRefused) {
  const DExpr inner = aggr(DAggSum{""}, var("u"), genAll());
  const struct {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"in the body",
       [&] { aggExtractionE(typed(aggr(DAggMax{""}, inner, genIn())), 0); }},
      {"in a condition",
       [&] {
         aggExtractionE(typed(aggr(DAggMax{""}, var("u"), genIn(), {bin(">", inner, num(0))})), 0);
       }},
      {"in the default of a choice",
       [&] { aggExtractionE(typed(aggr(DAggChoice{inner, ""}, var("u"), genIn())), 0); }},
      {"in a termination condition",
       [&] {
         aggExtraction(typed(DTermination(DTermI{aggr(DAggMax{""}, inner, genAll()), ""})), 0);
       }},
  };
  for (const auto& c : cases) {
    try {
      c.run();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const UserError& e) {
      EXPECT_STREQ(e.what(), "nested aggregation is not allowed.") << c.what;
    }
  }
}

TEST(AggExtraction, ProgramWithoutAggregationsOnlyGetsNewLists) {
  const DProgramSpec programSpec{
      {},
      typed(DProg{DFunName{"prog", ""},
                  {DGDefVC{vertComp("step", {defVarT("d", prevField("v", "x"))}, var("d")), ""},
                   DGDefGV{DDefGraphVar{DVar{"r", ""}, pregel("step", "step", DTermF{""}, gvar("g")),
                                        ""},
                           ""}},
                  gvar("r"), ""}),
      ""};
  const auto [out, counter] = aggExtraction(programSpec, 0x400);
  EXPECT_EQ(counter, 0x400);
  EXPECT_EQ(out, computeDependency(programSpec));
}

// The list of h is that of its result, unfiltered: the local x1 and the parameter p stay in, and
// f, used in the definition of x1, is absent. For the same function computeDependency gives f
// alone, so the two passes are not interchangeable here.
TEST(AggExtraction, GraphFunctionListIsItsResultAlone) {
  const DDefGraphFun gf = typed(DDefGraphFun{
      DFunName{"h", ""}, DVar{"p", ""},
      {DDefGraphVar{DVar{"x1", ""}, DGMap{DFunName{"f", ""}, gvar("p"), ""}, ""}},
      DGZip{gvar("x1"), gvar("p"), ""}, ""});
  const auto [out, counter] = aggExtraction(gf, 0);
  EXPECT_EQ(depsOf(out), (Names{"x1", "p"}));
  EXPECT_EQ(depsOf(out.name), (Names{"x1", "p"}));
  EXPECT_EQ(depsOf(out.gvars[0]), (Names{"f", "p"}));
}

// Covers a DTermV2H condition, a local definition with locals of its own and a DCheckTerm node.
TEST(AggExtraction, ShapesNoEarlierStageMakesAreInternalErrors) {
  EXPECT_THROW(aggExtraction(typed(DTermination(DTermV2H{""})), 0), InternalError);
  const DSmplDef nested = typed(DSmplDef(DDefVar{DVar{"x", ""}, {defVarT("y", num(1))}, var("y"), ""}));
  EXPECT_THROW(aggExtraction(nested, 0), InternalError);
  const DExpr check = DCheckTerm{var("x"), data(typeDTInt(), {})};
  EXPECT_THROW(aggExtractionE(check, 0), InternalError);
}

}  // namespace
}  // namespace lumbra
