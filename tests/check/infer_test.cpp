#include "check/infer.h"

#include <gtest/gtest.h>

#include "check/typecheck.h"
#include "check_helpers.h"

namespace lumbra {
namespace {

using namespace lumbra::testing;

const DTypeTerm kInt = typeDTInt();
const DTypeTerm kBool = typeDTBool();
Ann typed(const DTypeTerm& t) { return annPair(t, ""); }

TEST(Infer, ApplicationOfABuiltInOperator) {
  TypeState st = initEnvP();
  addTypeBinds(st, {{"x", kInt}});
  const DExpr e = typeCheck(st, binop("+", var("x"), num(1)));
  EXPECT_EQ(typeText(getData(e)), "t1");
  EXPECT_EQ(typeText(getData(e.as<DFunAp>().fun)), "(t0 -> (t0 -> t0))");
  EXPECT_EQ(equationTexts(peepConstraints(st)),
            std::vector<std::string>{"(t0 -> (t0 -> t0)) == (Int -> (Int -> t1))"});
  EXPECT_EQ(st.counter, 2);
}

// f x = x + 1, from the built-ins only.
TEST(Infer, FunctionDefinitionIsSolvedAndFullyAnnotated) {
  const DSmplDef f = DDefFun{fun("f"), {DVar{"x", ""}}, {}, binop("+", var("x"), num(1)), ""};
  // The equations the rule records before its solve step, oldest first, and their solution.
  const DTypeTerm t0 = tv("t0"), t1 = tv("t1"), t2 = tv("t2"), t3 = tv("t3");
  const std::vector<Equation> pending{{t3, typeFunction({t0, t2})},
                                      {typeFunction({t1, t1, t1}), typeFunction({t0, kInt, t2})}};
  EXPECT_EQ(unify(pending), (Subst{{{"t3", typeFunction({kInt, kInt})}, {"t0", kInt}, {"t1", kInt}, {"t2", t1}}}));

  const auto [checked, st] = typing0(f);
  const DTypeTerm intToInt = typeFunction({kInt, kInt});
  const DSmplDef expected = DDefFun{
      DFunName{"f", typed(intToInt)},
      {DVar{"x", typed(kInt)}},
      {},
      DFunAp{DBinOp{"+", typed(typeFunction({kInt, kInt, kInt}))},
             {DVExp{DVar{"x", typed(kInt)}, typed(kInt)}, DCExp{DCInt{1, typed(kInt)}, typed(kInt)}},
             typed(kInt)},
      typed(intToInt)};
  EXPECT_EQ(checked, expected);
  EXPECT_EQ(st.counter, 4);
  EXPECT_TRUE(st.constraints.empty());
  EXPECT_EQ(st.bindings.size(), initEnv().size());
  EXPECT_TRUE(st.scopeSizes.empty());
}

// (a, b) = (1, 2): the variable drawn after the body takes part in no equation.
TEST(Infer, TupleDefinition) {
  const DSmplDef d = DDefTuple{{DVar{"a", ""}, DVar{"b", ""}}, {}, DTuple{{num(1), num(2)}, ""}, ""};
  TypeState st = initEnvP();
  const DSmplDef checked = typeCheck(st, d);
  const DDefTuple& t = checked.as<DDefTuple>();
  EXPECT_EQ(typeText(t.names[0].ann), "Int");
  EXPECT_EQ(typeText(t.names[1].ann), "Int");
  EXPECT_EQ(typeText(t.body.as<DTuple>().ann), "(Int, Int)");
  EXPECT_EQ(typeText(t.ann), "(Int, Int)");
  EXPECT_EQ(getNewTypeName(st), tv("t4"));
  EXPECT_EQ(getNamesWithType(checked), (TypeBindList{{"a", kInt}, {"b", kInt}}));
}

// A local definition may reuse the name of its definition's own parameter, tuple variable
// or implicit vertex: the definition's type is still built from the name it binds itself.
TEST(Infer, LocalsReusingTheDefinitionsOwnNames) {
  const DSmplDef localTrue = DDefVar{DVar{"x", ""}, {}, DCExp{DCBool{true, ""}, ""}, ""};
  const DSmplDef localA = DDefVar{DVar{"a", ""}, {}, DCExp{DCBool{true, ""}, ""}, ""};
  const DSmplDef localV = DDefVar{DVar{"v", ""}, {}, num(1), ""};

  // f x = let x = True in 1: x is t0, the local is Bool, f is t0 -> Int.
  const DSmplDef f = typing0(DSmplDef(DDefFun{fun("f"), {DVar{"x", ""}}, {localTrue}, num(1), ""})).first;
  EXPECT_EQ(typeText(f.as<DDefFun>().ann), "(t0 -> Int)");
  EXPECT_EQ(typeText(f.as<DDefFun>().params[0].ann), "t0");

  // (a, b) = let a = True in (1, 2): a and b are t0 and t1, both solved to Int.
  const DSmplDef t =
      typing0(DSmplDef(DDefTuple{{DVar{"a", ""}, DVar{"b", ""}}, {localA}, DTuple{{num(1), num(2)}, ""}, ""}))
          .first;
  EXPECT_EQ(typeText(t.as<DDefTuple>().ann), "(Int, Int)");
  EXPECT_EQ(typeText(t.as<DDefTuple>().names[0].ann), "Int");

  // init v = let v = 1 in 2: the vertex is Vertex t0 t1.
  const DDefVertInit init = typing0(DDefVertInit{fun("init"), {localV}, num(2), ""}).first;
  EXPECT_EQ(typeText(init.ann), "((Vertex t0 t1) -> Int)");

  // step v prev curr = let v = 1 in 2: v is Vertex t0 t1, the tables Vertex t2 t1 -> t3, t3 is Int.
  const DDefVertComp step = typing0(DDefVertComp{fun("step"), {localV}, num(2), ""}).first;
  EXPECT_EQ(typeText(step.ann),
            "((Vertex t0 t1) -> (((Vertex t2 t1) -> Int) -> (((Vertex t2 t1) -> Int) -> Int)))");

  // main g = let g = 1 in g: the input is the program's own graph, Graph t0 t1.
  const DProg prog = typing0(DProg{fun("main"), {DGDefSmpl{DDefVar{DVar{"g", ""}, {}, num(1), ""}, ""}},
                                   gvar("g"), ""})
                         .first;
  EXPECT_EQ(typeText(prog.ann), "((Graph t0 t1) -> Int)");
}

TEST(Infer, ConditionalAndAggregationRecordEquationsInRuleOrder) {
  TypeState st;
  addTypeBinds(st, {{"c", kBool}});
  const DExpr ifE = typeCheck(st, DExpr(DIf{var("c"), num(1), num(2), ""}));
  EXPECT_EQ(typeText(getData(ifE)), "t0");
  EXPECT_EQ(equationTexts(getConstraints(st)),
            (std::vector<std::string>{"t0 == Int", "Int == Int", "Bool == Bool"}));

  // sum [ 1 | u <- g, True, c ]
  const size_t before = st.bindings.size();
  const DExpr agg =
      typeCheck(st, DExpr(DAggr{DAggSum{""}, num(1), DGenG{""}, {boolean(true), var("c")}, ""}));
  const DAggr& a = agg.as<DAggr>();
  EXPECT_EQ(typeText(a.ann), "t5");
  EXPECT_EQ(typeText(getData(a.gen)), "t2");
  EXPECT_EQ(typeText(getData(a.agg)), "t4");
  EXPECT_EQ(equationTexts(getConstraints(st)),
            (std::vector<std::string>{"t4 == t5", "t4 == Int", "Bool == Bool", "Bool == Bool",
                                      "t1 == (Vertex t2 t3)"}));
  EXPECT_EQ(st.bindings.size(), before);  // the generator's scope is closed again
  EXPECT_EQ(getRigidTypeVars(st), std::vector<std::string>{});
}

TEST(Infer, EdgeGeneratorTiesTheNeighbourToTheVertex) {
  TypeState st;
  addTypeBinds(st, {{"v", typeVertex({tv("a"), tv("b")})}});
  const DGen gen = typeCheck(st, DGen(DGenO{""}));
  EXPECT_EQ(typeText(getData(gen)), "(t2, t1)");
  EXPECT_EQ(lookupTypes(st, {"u", "e"}), (std::vector<DTypeTerm>{tv("t0"), tv("t1")}));
  EXPECT_EQ(equationTexts(peepConstraints(st)),
            (std::vector<std::string>{"(Vertex a b) == (Vertex t3 t1)", "t0 == (Vertex t2 t1)",
                                      "t0 == (Vertex a b)"}));
}

// data Q = Q {b :: Int}; data P = P {a :: Q}; then e.^a.^b with e :: P.
TEST(Infer, RecordsAndFieldPaths) {
  TypeState st;
  const DRecordSpec q{DConstructor{"Q", ""}, {{DField{"b", ""}, DTInt{""}}}, ""};
  const DRecordSpec p{DConstructor{"P", ""},
                      {{DField{"a", ""}, DTRecord{DConstructor{"Q", ""}, {}, ""}}},
                      ""};
  const DRecordSpec q2 = typeCheck(st, q);
  const DRecordSpec p2 = typeCheck(st, p);
  EXPECT_EQ(typeText(q2.ann), "Q");
  EXPECT_EQ(typeText(q2.name.ann), "Q");
  EXPECT_EQ(typeText(q2.fieldTypes[0].first.ann), "Int");
  EXPECT_EQ(typeText(getData(p2.fieldTypes[0].second)), "Q");
  EXPECT_EQ(lookupTypes(st, {"P", "a", "Q", "b"}),
            (std::vector<DTypeTerm>{typeFunction({typeSolid("Q"), typeSolid("P")}),
                                    typeFunction({typeSolid("P"), typeSolid("Q")}),
                                    typeFunction({kInt, typeSolid("Q")}),
                                    typeFunction({typeSolid("Q"), kInt})}));
  EXPECT_EQ(st.counter, 0);

  addTypeBinds(st, {{"e", typeSolid("P")}});
  const DSmplDef w = DDefVar{DVar{"w", ""}, {},
                             DFieldAccE{DEdge{""}, {DField{"a", ""}, DField{"b", ""}}, ""}, ""};
  const DSmplDef w2 = typeCheck(st, w);
  const DFieldAccE& acc = w2.as<DDefVar>().body.as<DFieldAccE>();
  EXPECT_EQ(typeText(acc.path[0].ann), "Q");
  EXPECT_EQ(typeText(acc.path[1].ann), "Int");
  EXPECT_EQ(typeText(acc.ann), "Int");
  EXPECT_EQ(typeText(acc.edge.ann), "P");
  EXPECT_EQ(typeText(getData(w2)), "Int");
}

TEST(Infer, FieldPathBeforeSolvingCarriesTheStepVariables) {
  TypeState st;
  addTypeBindsRefreshable(st, {{"f", typeFunction({typeSolid("R"), kInt})}});
  addTypeBinds(st, {{"v", typeVertex({tv("a"), tv("b")})}});
  addTypeBindsRefreshable(st, {{"prev", typeFunction({typeVertex({tv("c"), tv("b")}), tv("d")})}});
  // prev v.^f: the table draws the neighbour type, the application its result, the field a step.
  const DExpr e = typeCheck(st, DExpr(DFieldAcc{DPrev{DVar{"v", ""}, ""}, {DField{"f", ""}}, ""}));
  const DFieldAcc& acc = e.as<DFieldAcc>();
  EXPECT_EQ(typeText(acc.table.as<DPrev>().ann), "t1");
  EXPECT_EQ(typeText(acc.path[0].ann), "t2");
  EXPECT_EQ(typeText(acc.ann), "t2");
  EXPECT_EQ(equationTexts(peepConstraints(st)),
            (std::vector<std::string>{"(R -> Int) == (t1 -> t2)",
                                      "((Vertex t0 b) -> d) == ((Vertex a b) -> t1)"}));
}

TEST(Infer, WrittenTypes) {
  TypeState st = initEnvP();
  const DType pair = DTRecord{DConstructor{"Pair", ""}, {DTInt{""}, DTBool{""}}, ""};
  const DType checked = typeCheck(st, pair);
  EXPECT_EQ(typeText(getData(checked)), "(Pair Int Bool)");
  // The constructor is looked up like any name, so the built-in "Pair" draws its two variables.
  EXPECT_EQ(typeText(checked.as<DTRecord>().name.ann), "(t0 -> (t1 -> (Pair t0 t1)))");
  EXPECT_EQ(st.counter, 2);
  const DType tuple = DTTuple{{DTDouble{""}, DTString{""}}, ""};
  EXPECT_EQ(typeText(getData(typeCheck(st, tuple))), "(Double, String)");
  EXPECT_EQ(typingTypeExpression(pair), typePair({kInt, kBool}));
  EXPECT_EQ(typingTypeExpression(tuple), typeTuple({typeDTDouble(), typeDTString()}));
}

TEST(Infer, GraphExpressionsRecordTheirEquationsInTableOrder) {
  const struct {
    DGraphExpr expr;
    std::vector<std::string> equations;  // newest first
  } cases[] = {
      {DGMap{fun("f"), gvar("g"), ""},
       {"((Vertex a b) -> Int) == ((Vertex t2 t1) -> t3)", "t0 == (Graph t3 t1)",
        "(Graph a b) == (Graph t2 t1)"}},
      {DGZip{gvar("g"), gvar("g"), ""},
       {"t0 == (Graph (Pair t2 t3) t1)", "(Graph a b) == (Graph t3 t1)",
        "(Graph a b) == (Graph t2 t1)"}},
      {DGIter{fun("f"), fun("h"), DTermF{""}, gvar("g"), ""},
       {"t2 == (Graph t5 t3)", "t2 == (Graph t1 t0)",
        "((Graph a b) -> (Graph a b)) == ((Graph t5 t3) -> (Graph t5 t3))",
        "((Vertex a b) -> Int) == ((Vertex t4 t3) -> t5)", "(Graph a b) == (Graph t4 t3)"}},
      {DPregel{fun("f"), fun("s"), DTermF{""}, gvar("g"), ""},
       {"t2 == (Graph t6 t3)", "t2 == (Graph t1 t0)",
        "((Vertex a b) -> Int) == ((Vertex t4 t3) -> (((Vertex t5 t3) -> t6) -> (((Vertex t5 t3) -> "
        "t6) -> t6)))",
        "((Vertex a b) -> Int) == ((Vertex t4 t3) -> t6)", "(Graph a b) == (Graph t4 t3)"}},
  };
  for (const auto& c : cases) {
    TypeState st;
    const DTypeTerm a = tv("a"), b = tv("b");
    addTypeBinds(st, {{"g", typeGraph({a, b})},
                      {"f", typeFunction({typeVertex({a, b}), kInt})},
                      {"s", typeFunction({typeVertex({a, b}), kInt})},
                      {"h", typeFunction({typeGraph({a, b}), typeGraph({a, b})})}});
    const DGraphExpr checked = typeCheck(st, c.expr);
    EXPECT_EQ(typeText(getData(checked)), c.expr.is<DGMap>() || c.expr.is<DGZip>() ? "t0" : "t2");
    EXPECT_EQ(equationTexts(peepConstraints(st)), c.equations) << show(c.expr);
  }
}

TEST(Infer, TerminationConditions) {
  TypeState st = initEnvP();
  EXPECT_EQ(typeText(getData(typeCheck(st, DTermination(DTermF{""})))), "(Graph t1 t0)");
  // The count is solved on the spot, with whatever the enclosing rule had recorded.
  addConstraint(st, tv("t9"), kBool);
  const DTermination iter = typeCheck(st, DTermination(DTermI{binop("+", num(1), num(2)), ""}));
  EXPECT_EQ(typeText(getData(iter.as<DTermI>().count)), "Int");
  EXPECT_EQ(typeText(getData(iter)), "(Graph t5 t4)");
  EXPECT_TRUE(peepConstraints(st).empty());
  // The predicate sees "g" and the result type; both scopes are closed afterwards.
  const DTermination until = typeCheck(st, DTermination(DTermU{boolean(true), ""}));
  EXPECT_EQ(typeText(getData(until)), "(Graph t7 t6)");
  EXPECT_EQ(st.bindings.size(), initEnv().size());
  EXPECT_TRUE(st.scopeSizes.empty());
  EXPECT_THROW(typeCheck(st, DTermination(DTermV2H{""})), InternalError);
}

TEST(Infer, NodesNeverMadeFromSourceAreInternalErrors) {
  TypeState st = initEnvP();
  EXPECT_THROW(typeCheck(st, DExpr(DCheckTerm{num(1), ""})), InternalError);
}

TEST(Infer, RandomAggregatorNeedsAConstantDefault) {
  TypeState st;
  addTypeBinds(st, {{"x", kInt}});
  const DAgg choice = typeCheck(st, DAgg(DAggChoice{num(0), ""}));
  EXPECT_EQ(typeText(getData(choice)), "Int");
  EXPECT_EQ(userErrorOf([&] { typeCheck(st, DAgg(DAggChoice{var("x"), ""})); }),
            "the default value of random aggregaor must be a constant.");
  EXPECT_EQ(typeText(getData(typeCheck(st, DAgg(DAggAnd{""})))), "Bool");
  EXPECT_EQ(typeText(getData(typeCheck(st, DAgg(DAggMax{""})))), "t0");
}

}  // namespace
}  // namespace lumbra
