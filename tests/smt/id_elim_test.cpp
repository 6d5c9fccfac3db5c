// Identity-send elimination on trees: the condition it builds carries the aggregator's
// annotation, and the comparison with an integer constant is what the type check then sees.
#include "smt/id_elim.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ast/access.h"
#include "ast/builders.h"
#include "check/typecheck.h"
#include "front/parse.h"

namespace lumbra {
namespace {

// The expression becomes the only local definition, a, of the vertex function step, which returns
// a. The program's result is just the graph g, so nothing applies step.
DProgramSpec programWithStepLocal(const DExpr& localBody) {
  const DDefVertComp step = defVertComp("step", {defVar("a", {}, localBody)}, expVar("a"));
  const DGraphExpr result = DGVar{DVar{"g", emptyAnn()}, emptyAnn()};
  const DProg prog{DFun{DFunName{"p", emptyAnn()}}, List<DGroundDef>{DGDefVC{step, emptyAnn()}},
                   result, emptyAnn()};
  return DProgramSpec{List<DRecordSpec>{}, prog, emptyAnn()};
}

// The reference points into program, which must outlive it. The path relies on the shape built
// above: first global definition, first local definition, then an aggregation as its body.
const DAggr& stepLocalAggregation(const DProgramSpec& program) {
  const DDefVertComp& step = program.prog.defs[0].as<DGDefVC>().def;
  return step.defs[0].as<DDefVar>().body.as<DAggr>();
}

// mapData serves only as a traversal here: the callback returns each annotation unchanged and the
// mapped copy is thrown away.
std::vector<Ann> annotationsOf(const DExpr& e) {
  std::vector<Ann> seen;
  static_cast<void>(mapData(
      [&](const Ann& a) {
        seen.push_back(a);
        return a;
      },
      e));
  return seen;
}

// Two string annotations mark where a node came from: one sits on the aggregator, the other
// throughout the body. Counting them in the added condition shows which nodes were copied from the
// body and which were newly made.
TEST(TransIdElim, TheAddedConditionCarriesTheAggregatorsAnnotation) {
  const Ann aggAnn = std::string("aggregator");
  const Ann bodyAnn = std::string("body");
  const DExpr body = mapData([&](const Ann&) { return bodyAnn; }, expVar("x"));
  const std::size_t bodyAnnotations = annotationsOf(body).size();
  for (const std::string name : {"minimum", "maximum", "sum", "prod", "and", "or"}) {
    SCOPED_TRACE(name);
    DAggr aggr = expAggr(name, body, "is", {expVar("c")}).as<DAggr>();
    // Only the aggregator node gets this mark, so an added node that took its annotation from
    // elsewhere ends in the failure branch below.
    aggr.agg = setData(aggAnn, aggr.agg);
    const DProgramSpec program = transIdElim(programWithStepLocal(aggr));
    const DAggr& rewritten = stepLocalAggregation(program);
    // Fatal on a mismatch, because the next lines index both conditions.
    ASSERT_EQ(rewritten.conds.size(), 2u);
    EXPECT_EQ(rewritten.conds[1], expVar("c"));  // the own condition follows the added one
    const DFunAp& guard = rewritten.conds[0].as<DFunAp>();
    EXPECT_EQ(guard.args[0], body);
    std::size_t fromAggregator = 0;
    std::size_t fromBody = 0;
    for (const Ann& a : annotationsOf(rewritten.conds[0])) {
      if (a == aggAnn) ++fromAggregator;
      else if (a == bodyAnn) ++fromBody;
      else ADD_FAILURE() << "an added node without the aggregator's annotation";
    }
    // Equal counts mean the body occurs exactly once in the condition.
    EXPECT_EQ(fromBody, bodyAnnotations);
    EXPECT_GE(fromAggregator, 4u);  // application, operator, constant expression, constant
  }
}

// The field r is a Double. The unchanged program has to pass first, so that the UserError can only
// come from the condition that transIdElim adds.
TEST(TransIdElim, ADoubleAggregationComparedWithAnIntegerFailsTheTypeCheck) {
  const std::string source =
      "data D = D { r :: Double } deriving (Eq, Show)\n"
      "p g = let init v = D 1.0 ;\n"
      "          step v prev curr = let s = sum [ prev u .^ r | (e, u) <- is v ] in D s\n"
      "      in lumbra init step (Iter 2) g\n";
  const DProgramSpec program = parseString(source).front();
  EXPECT_NO_THROW(typing0(program));
  EXPECT_THROW(typing0(transIdElim(program)), UserError);
}

}  // namespace
}  // namespace lumbra
