/*
 * Covers computeDependency, which fills annotations in a tree with the names a node refers to, and
 * the normalizeDeps helpers, which keep such lists free of repeats. Names bound by a generator, a
 * parameter, a local definition or the program are removed from the list of the construct that
 * binds them, while nodes inside it can still show them. Inputs are typed first, since the list
 * sits next to the type in one annotation. The expected values also fix the order in which
 * children are visited.
 */
#include "passes/dependency.h"

#include <gtest/gtest.h>

#include <functional>

#include "typed_trees.h"

namespace lumbra {
namespace {

using namespace lumbra::test;

// normalizeDepsX joins its lists before dropping repeats, so the later x and y vanish and the
// empty list adds nothing.
TEST(NormalizeDeps, KeepsFirstOccurrences) {
  EXPECT_EQ(normalizeDeps(Names{"b", "a", "b", "c", "a"}), (Names{"b", "a", "c"}));
  EXPECT_EQ(normalizeDepsX({{"x", "y"}, {"z", "x"}, {}, {"y", "w"}}),
            (Names{"x", "y", "z", "w"}));
  EXPECT_EQ(normalizeDepsX({}), Names{});
}

// A table read lists its vertex, the table kind and then the fields. In the in-edge case that
// gives v, minimum and +, then prev and dist without the bound u, w without the bound e, and curr
// and active from the condition.
TEST(Dependency, ExpressionLists) {
  const struct {
    const char* what;
    DExpr expr;
    Names deps;
  } cases[] = {
      // A name used in both branches is listed once, at its first position.
      {"conditional", DIf{var("c"), bin("+", var("x"), var("y")), var("x"), ""},
       {"c", "+", "x", "y"}},
      {"tuple", DTuple{{var("a"), var("b"), var("a")}, ""}, {"a", "b"}},
      {"call", call("f", {var("x"), call("f", {var("y")})}), {"f", "x", "y"}},
      {"constructor", DConsAp{DConstructor{"R", ""}, {var("x"), num(1)}, ""}, {"R", "x"}},
      {"table read", prevField("u", "dist"), {"u", "prev", "dist"}},
      {"field path", DFieldAcc{DCurr{DVar{"w", ""}, ""}, {DField{"p", ""}, DField{"q", ""}}, ""},
       {"w", "curr", "p", "q"}},
      {"edge field", edgeField("weight"), {"e", "weight"}},
      // The generator's "u" and "e" are bound; "v" comes from the generator, then the
      // aggregator, the body and the conditions.
      {"in-edge aggregation",
       aggr(DAggMin{""}, bin("+", prevField("u", "dist"), edgeField("w")), genIn(),
            {currField("u", "active")}),
       {"v", "minimum", "+", "prev", "dist", "w", "curr", "active"}},
      {"out-edge aggregation", aggr(DAggOr{""}, valField("u", "f"), genOut()),
       {"v", "or", "val", "f"}},
      {"all-vertex aggregation", aggr(DAggSum{""}, prevField("u", "x"), genAll()),
       {"g", "sum", "prev", "x"}},
      {"choice default", aggr(DAggChoice{var("d"), ""}, var("u"), genAll()),
       {"g", "random", "d"}},
      {"constant", num(3), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(depsOf(computeDependency(typed(c.expr))), c.deps) << c.what;
}

TEST(Dependency, InnerNodesAndKeptAnnotations) {
  const DExpr e = computeDependency(typed(bin("==", prevField("u", "dist"), var("x"))));
  const DFunAp& ap = e.as<DFunAp>();
  EXPECT_EQ(depsOf(ap.fun), Names{"=="});
  const DFieldAcc& acc = ap.args[0].as<DFieldAcc>();
  EXPECT_EQ(depsOf(acc.table), (Names{"u", "prev"}));
  EXPECT_EQ(depsOf(acc.table.as<DPrev>().v), Names{});  // the table's vertex is not visited
  EXPECT_EQ(depsOf(acc.path[0]), Names{"dist"});
  EXPECT_EQ(depsOf(ap.args[1].as<DVExp>().var), Names{"x"});

  // Constants keep their annotation, and a literal takes over its constant's list.
  const DExpr lit = DCExp{DCInt{1, data(typeDTInt(), {"kept"})}, data(typeDTBool(), {"old"})};
  const DExpr litOut = computeDependency(lit);
  EXPECT_EQ(litOut.as<DCExp>().c, lit.as<DCExp>().c);
  // "old" has given way to "kept", while the literal's Bool type stays although its constant is
  // typed int.
  EXPECT_EQ(getData(litOut), data(typeDTBool(), {"kept"}));

  // No list is computed for DTermF; it comes back with its annotation as it was, "old" included.
  const DTermination fix = DTermF{data(typeDTInt(), {"old"})};
  EXPECT_EQ(computeDependency(fix), fix);

  // Types are never changed.
  const DExpr dbl = typed(var("x"), typeDTDouble());
  EXPECT_EQ(getType(computeDependency(dbl)), typeDTDouble());
}

TEST(Dependency, Terminations) {
  const DTermination iter = typed(DTermination(DTermI{var("n"), ""}));
  EXPECT_EQ(depsOf(computeDependency(iter)), Names{"n"});
  // The predicate's graph is bound by the termination.
  const DTermination until =
      typed(DTermination(DTermU{aggr(DAggAnd{""}, prevField("u", "done"), genAll()), ""}));
  // An all-vertex aggregation by itself would list g first, as in the table of expressions above.
  EXPECT_EQ(depsOf(computeDependency(until)), (Names{"and", "prev", "done"}));
}

TEST(Dependency, SimpleDefinitions) {
  // Parameters are bound; a recursive function lists its own name.
  const DSmplDef f = computeDependency(
      typed(defFunT("f", {"x"}, call("f", {bin("-", var("x"), var("n"))}))));
  // The call gives f, -, x, n, and the parameter x is taken out.
  EXPECT_EQ(depsOf(f), (Names{"f", "-", "n"}));
  EXPECT_EQ(depsOf(f.as<DDefFun>().name), (Names{"f", "-", "n"}));
  EXPECT_EQ(depsOf(f.as<DDefFun>().params[0]), Names{});  // parameters are not visited

  // A tuple definition never lists its own variables; each of them gets the list.
  const DSmplDef t = computeDependency(typed(DSmplDef(
      DDefTuple{{DVar{"a", ""}, DVar{"b", ""}}, {}, DTuple{{var("b"), var("c")}, ""}, ""})));
  // The right side names b and c, but b is bound by this same definition, so c is left.
  EXPECT_EQ(depsOf(t), Names{"c"});
  EXPECT_EQ(depsOf(t.as<DDefTuple>().names[0]), Names{"c"});
  EXPECT_EQ(depsOf(t.as<DDefTuple>().names[1]), Names{"c"});
}

// The definition of d gives v, minimum, prev, dist and the body gives <, d, v, prev, dist, curr.
// Taking out d, v, prev and curr leaves minimum, dist and <, which is also the list put on the
// computation's name.
TEST(Dependency, VertexComputationHidesLocalsAndParameters) {
  const DDefVertComp vc = computeDependency(typed(vertComp(
      "step",
      {defVarT("d", aggr(DAggMin{""}, prevField("u", "dist"), genIn()))},
      DIf{bin("<", var("d"), prevField("v", "dist")), var("d"), currField("v", "dist"), ""})));
  EXPECT_EQ(depsOf(vc.defs[0]), (Names{"v", "minimum", "prev", "dist"}));
  EXPECT_EQ(depsOf(vc.body), (Names{"<", "d", "v", "prev", "dist", "curr"}));
  EXPECT_EQ(depsOf(vc), (Names{"minimum", "dist", "<"}));
  EXPECT_EQ(depsOf(vc.name), (Names{"minimum", "dist", "<"}));

  const DDefVertInit vi = computeDependency(typed(vertInit("init", {}, call("vid", {var("v")}))));
  EXPECT_EQ(depsOf(vi), Names{"vid"});
}

// The record, its field and the outer node carry marker lists such as "rec" and "fx" that match no
// name used in the program, so a pass that recomputed them would change them visibly. The record
// is added after typed() has run on the program.
DProgramSpec sampleProgram() {
  const DRecordSpec rec{DConstructor{"R", data(typeDTInt(), {"rec"})},
                        {{DField{"x", data(typeDTInt(), {"fx"})}, DType(DTInt{""})}},
                        data(typeDTInt(), {"recspec"})};
  const DProg prog{DFunName{"prog", ""},
                   {DGDefVI{vertInit("init", {}, call("vid", {var("v")})), ""},
                    DGDefVC{vertComp("step", {}, prevField("v", "x")), ""},
                    DGDefSmpl{defVarT("n", num(10)), ""}},
                   pregel("init", "step", DTermI{var("n"), ""}, gvar("g")),
                   ""};
  DProgramSpec programSpec{{}, typed(prog), data(typeDTInt(), {"programSpec"})};
  programSpec.records.push_back(rec);
  return programSpec;
}

TEST(Dependency, ProgramHidesGroundNamesAndGraph) {
  const DProgramSpec in = sampleProgram();
  const DProgramSpec out = computeDependency(in);
  const DProg& p = out.prog;
  EXPECT_EQ(depsOf(p.defs[0]), Names{"vid"});
  EXPECT_EQ(depsOf(p.defs[1]), Names{"x"});
  EXPECT_EQ(depsOf(p.defs[2]), Names{});
  EXPECT_EQ(depsOf(p.result), (Names{"init", "step", "n", "g"}));
  // The ground definitions give vid and x, the result gives init, step, n and g. The program binds
  // the last four, so vid and x remain.
  EXPECT_EQ(depsOf(p), (Names{"vid", "x"}));
  EXPECT_EQ(depsOf(p.name), (Names{"vid", "x"}));
  // Record declarations and the node's own annotation are not touched.
  EXPECT_EQ(out.records, in.records);
  EXPECT_EQ(out.ann, in.ann);
  // Running it again changes nothing.
  EXPECT_EQ(computeDependency(out), out);
}

// The function h binds its parameter p and its local x1, so of f, p and x1 just f is left for the
// whole, while the definition of x1 still lists p. In the second half the ground wrapper shows the
// list of the definition inside it, to which DTermF adds no name.
TEST(Dependency, GraphDefinitions) {
  const DDefGraphFun gf = computeDependency(typed(DDefGraphFun{
      DFunName{"h", ""}, DVar{"p", ""},
      {DDefGraphVar{DVar{"x1", ""}, DGMap{DFunName{"f", ""}, gvar("p"), ""}, ""}},
      DGZip{gvar("x1"), gvar("p"), ""}, ""}));
  EXPECT_EQ(depsOf(gf.gvars[0]), (Names{"f", "p"}));
  EXPECT_EQ(depsOf(gf.gvars[0].name), (Names{"f", "p"}));
  EXPECT_EQ(depsOf(gf.result), (Names{"x1", "p"}));
  EXPECT_EQ(depsOf(gf), Names{"f"});
  EXPECT_EQ(depsOf(gf.name), Names{"f"});
  EXPECT_EQ(depsOf(gf.param), Names{});

  const DGroundDef gd = computeDependency(typed(DGroundDef(DGDefGV{
      DDefGraphVar{DVar{"r", ""},
                   DGIter{DFunName{"a", ""}, DFunName{"b", ""}, DTermF{""}, gvar("g"), ""}, ""},
      ""})));
  EXPECT_EQ(depsOf(gd), (Names{"a", "b", "g"}));
}

// The same three shapes that the aggregation pass refuses: they must end in an exception, not in a
// dependency list that later code would rely on.
TEST(Dependency, ShapesNoEarlierStageMakesAreInternalErrors) {
  const DExpr check = DCheckTerm{var("x"), data(typeDTInt(), {})};
  EXPECT_THROW(computeDependency(check), InternalError);
  EXPECT_THROW(computeDependency(typed(DTermination(DTermV2H{""}))), InternalError);
  const DSmplDef nested = typed(DSmplDef(DDefVar{DVar{"x", ""}, {defVarT("y", num(1))}, var("y"), ""}));
  EXPECT_THROW(computeDependency(nested), InternalError);
}

}  // namespace
}  // namespace lumbra
