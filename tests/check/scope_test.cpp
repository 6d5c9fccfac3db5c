#include "check/scope.h"

#include <gtest/gtest.h>

#include "ast/access.h"
#include "ast/error.h"
#include "ast/show.h"
#include "trees.h"

namespace lumbra {
namespace {

using namespace test;

constexpr int64_t kStart = 1024;

// The visible built-ins as the undefined-name message lists them, innermost scope last.
const std::string kBuiltins = [] {
  const char* names[] = {"fst", "snd", "Pair", "_fst", "_snd", "+",   "/",   "*",  "-",
                         "neg", "!=",  "==",   ">=",   "<=",   "<",   ">",   "||", "&&",
                         "not", "min", "max",  "mod",  "val",  "vid", "bot"};
  std::string out;
  for (const char* n : names) out += std::string(",(\"") + n + "\",(-1,\"" + n + "\"))";
  return out;
}();

const DProg& progOf(const std::pair<DProgramSpec, int64_t>& r) { return r.first.prog; }

Names groundNames(const DProg& p) {
  Names out;
  for (const DGroundDef& d : p.defs) out.push_back(getName(d));
  return out;
}

// The dependency names in a checked node's annotation.
Names depNames(const Ann& a) {
  return std::get<std::vector<std::string>>(std::get<AnnPair>(a.v).first->v);
}

std::string userError(const DProgramSpec& p) {
  try {
    dependencyC(kStart, p);
  } catch (const UserError& e) {
    return e.what();
  }
  return "no error";
}

// init v = let x = 1 in x; step v prev curr = let y = 1 in y + vid v; result: iterate over g.
TEST(ScopeCheck, NamingExampleGivesCounterValuesAndAnnotations) {
  const DProgramSpec source = program(
      {},
      {gVI("init", {defV("x", {}, num(1))}, ev("x")),
       gVC("step", {defV("y", {}, num(1))}, bin("+", ev("y"), call("vid", {ev("v")})))},
      pregel("init", "step", fix(), gvar("g")));

  const auto result = dependencyC(kStart, source);
  // 25 built-ins, g, init, step, v, x, v, prev, curr, y.
  EXPECT_EQ(result.second, 0x422);

  const DExpr one = DCExp{DCInt{1, none()}, none()};
  const DGroundDef init = DGDefVI{
      DDefVertInit{DFunName{"init_X41a", none()},
                   {DDefVar{DVar{"x_X41d", none()}, {}, one, none()}},
                   DVExp{DVar{"x_X41d", deps({"x_X41d"})}, deps({"x_X41d"})},
                   none()},
      none()};
  const DExpr vidV = DFunAp{DFunName{"vid", deps({"vid"})},
                            {DVExp{DVar{"v", deps({"v"})}, deps({"v"})}},
                            deps({"vid", "v"})};
  const DExpr stepBody = DFunAp{DBinOp{"+", deps({"+"})},
                                {DVExp{DVar{"y_X421", deps({"y_X421"})}, deps({"y_X421"})}, vidV},
                                deps({"+", "y_X421", "vid", "v"})};
  const DGroundDef step = DGDefVC{
      DDefVertComp{DFunName{"step_X41b", none()},
                   {DDefVar{DVar{"y_X421", none()}, {}, one, none()}},
                   stepBody,
                   deps({"+", "vid", "v"})},
      deps({"+", "vid", "v"})};
  const DGraphExpr main =
      DPregel{DFunName{"init_X41a", deps({"init_X41a"})}, DFunName{"step_X41b", deps({"step_X41b"})},
              DTermF{none()}, DGraphExpr(DGVar{DVar{"g", deps({"g"})}, deps({"g"})}),
              deps({"init_X41a", "step_X41b", "g"})};
  // Independent ground definitions come out in reverse order; the program's name stays.
  const DProgramSpec expected{
      {}, DProg{DFunName{"prog", none()}, {step, init}, main, deps({"+", "vid", "g"})},
      deps({"+", "vid"})};
  EXPECT_EQ(show(result.first), show(expected));
}

TEST(ScopeCheck, CounterContinuesFromTheGivenValue) {
  const DProgramSpec source = program({}, {gSmpl(defV("a", {}, num(1)))}, gvar("g"));
  const auto result = dependencyC(0, source);
  EXPECT_EQ(groundNames(progOf(result)), Names{"a_X1a"});
  EXPECT_EQ(result.second, 0x1b);
}

// data P = P {a, b :: Int}; data Q = Q {c :: P}; data R = R {d :: Int};
// step v prev curr = prev v .^ a
TEST(ScopeCheck, RecordsAreRenamedFirstAndOrdered) {
  const DProgramSpec source =
      program({record("P", {{"a", tInt()}, {"b", tInt()}}), record("Q", {{"c", tRec("P")}}),
               record("R", {{"d", tInt()}})},
              {gVC("step", {}, prevAt("v", {"a"}))}, pregel("step", "step", fix(), gvar("g")));
  const auto result = dependencyC(kStart, source);
  // P a b Q c R d, then g, step, v prev curr.
  EXPECT_EQ(result.second, 0x425);

  const auto& records = result.first.records;
  ASSERT_EQ(records.size(), 3u);
  // R is unrelated, Q needs P: taken Q, P, R, so listed R, P, Q.
  EXPECT_EQ(getNames(records[0]), (Names{"R_X41e", "d_X41f"}));
  EXPECT_EQ(getNames(records[1]), (Names{"P_X419", "a_X41a", "b_X41b"}));
  EXPECT_EQ(getNames(records[2]), (Names{"Q_X41c", "c_X41d"}));
  const DType& fieldType = records[2].fieldTypes[0].second;
  EXPECT_EQ(show(fieldType),
            show(DType(DTRecord{DConstructor{"P_X419", deps({"P_X419"})}, {}, deps({"P_X419"})})));
  EXPECT_EQ(depNames(records[2].ann), Names{"P_X419"});
  EXPECT_EQ(depNames(records[2].name.ann), Names{});

  const auto& vc = progOf(result).defs[0].as<DGDefVC>().def;
  EXPECT_EQ(show(vc.body), show(DExpr(DFieldAcc{DPrev{DVar{"v", deps({"v"})}, deps({"prev", "v"})},
                                                {DField{"a_X41a", deps({"a_X41a"})}},
                                                deps({"prev", "v", "a_X41a"})})));
}

TEST(ScopeCheck, Messages) {
  const DExpr sumOverIn = DAggr{DAggSum{""}, num(1), DGenI{""}, {}, ""};
  const struct {
    const char* what;
    DProgramSpec program;
    std::string message;
  } cases[] = {
      {"sibling definitions with one name",
       program({}, {gSmpl(defV("a", {}, num(1))), gSmpl(defV("b", {}, num(1))),
                    gSmpl(defV("a", {}, num(1)))},
               gvar("g")),
       "multiple definitions in [\"a\",\"b\",\"a\"]"},
      {"two equal parameters", program({}, {gSmpl(defF("f", {"x", "x"}, {}, ev("x")))}, gvar("g")),
       "multiple definitions in [\"x\",\"x\"]"},
      {"a tuple definition repeating a name",
       program({}, {gSmpl(defT({"a", "a"}, {}, DTuple{{num(1), num(2)}, ""}))}, gvar("g")),
       "multiple definitions in [\"a\",\"a\"]"},
      {"two records sharing a field name",
       program({record("P", {{"x", tInt()}}), record("Q", {{"x", tInt()}})}, {}, gvar("g")),
       "multiple definitions in [\"P\",\"x\",\"Q\",\"x\"]"},
      {"a cycle names every sibling",
       program({}, {gSmpl(defV("a", {}, ev("b"))), gSmpl(defV("b", {}, ev("a"))),
                    gSmpl(defV("c", {}, num(1)))},
               gvar("g")),
       "circular dependency among [[\"a_X41a\"],[\"b_X41b\"],[\"c_X41c\"]]"},
      {"a function that calls itself",
       program({}, {gSmpl(defF("f", {"x"}, {}, call("f", {ev("x")}))), gSmpl(defV("h", {}, num(1)))},
               gvar("g")),
       "circular dependency among [[\"f_X41a\"],[\"h_X41b\"]]"},
      {"a local that shadows an outer definition refers to itself",
       program({}, {gSmpl(defV("x", {}, num(1))),
                    gSmpl(defV("y", {defV("x", {}, bin("+", ev("x"), num(1)))}, ev("x")))},
               gvar("g")),
       "circular dependency among [[\"x_X41c\"]]"},
      {"a record that contains itself",
       program({record("L", {{"next", tRec("L")}})}, {}, gvar("g")),
       "circular dependency among [[\"L_X419\",\"next_X41a\"]]"},
      {"an unknown graph variable",
       program({}, {gSmpl(defV("x", {}, num(1)))}, gvar("h")),
       "\nUndefined in dependency check h in [(\"x\",(3,\"x_X41a\")),(\"g\",(2,\"g\"))" + kBuiltins +
           "]"},
      {"prev outside a vertex computation",
       program({}, {gVI("init", {}, prevAt("v", {"f"}))}, gvar("g")),
       "\nUndefined in dependency check prev in [(\"v\",(4,\"v\")),(\"init\",(3,\"init_X41a\")),"
       "(\"g\",(2,\"g\"))" +
           kBuiltins + "]"},
      {"the edge outside an aggregation", program({}, {gVC("step", {}, edgeAt({"w"}))}, gvar("g")),
       "\nUndefined in dependency check e in [(\"v\",(4,\"v\")),(\"prev\",(4,\"prev\")),"
       "(\"curr\",(4,\"curr\")),(\"step\",(3,\"step_X41a\")),(\"g\",(2,\"g\"))" +
           kBuiltins + "]"},
      {"in-edges outside a vertex function", program({}, {gSmpl(defV("s", {}, sumOverIn))}, gvar("g")),
       "\nUndefined in dependency check v in [(\"s\",(3,\"s_X41a\")),(\"g\",(2,\"g\"))" + kBuiltins +
           "]"},
      {"an unknown record type", program({record("P", {{"q", tRec("Z")}})}, {}, gvar("g")),
       "\nUndefined in dependency check Z in [(\"P\",(1,\"P_X419\")),(\"q\",(1,\"q_X41a\"))" +
           kBuiltins + "]"},
  };
  for (const auto& c : cases) EXPECT_EQ(userError(c.program), c.message) << c.what;
}

TEST(ScopeCheck, ShadowingAndRenamingApart) {
  // f x = let max = x in max; h = max 1 2
  const auto shadowed = dependencyC(
      kStart, program({}, {gSmpl(defF("f", {"x"}, {defV("max", {}, ev("x"))}, ev("max"))),
                           gSmpl(defV("h", {}, call("max", {num(1), num(2)})))},
                      gvar("g")));
  const DProg& p = progOf(shadowed);
  EXPECT_EQ(groundNames(p), (Names{"h_X41b", "f_X41a"}));
  const DDefFun& f = p.defs[1].as<DGDefSmpl>().def.as<DDefFun>();
  EXPECT_EQ(getName(f.defs[0]), "max_X41d");
  EXPECT_EQ(f.body, DExpr(DVExp{DVar{"max_X41d", deps({"max_X41d"})}, deps({"max_X41d"})}));
  const DDefVar& h = p.defs[0].as<DGDefSmpl>().def.as<DDefVar>();
  EXPECT_EQ(h.body.as<DFunAp>().fun, DFun(DFunName{"max", deps({"max"})}));

  // data P = P {a :: Int}; step v prev curr = let a = 1 in prev v .^ a
  const auto hidden = dependencyC(
      kStart, program({record("P", {{"a", tInt()}})},
                      {gVC("step", {defV("a", {}, num(1))}, prevAt("v", {"a"}))}, gvar("g")));
  const auto& vc = progOf(hidden).defs[0].as<DGDefVC>().def;
  EXPECT_EQ(vc.body.as<DFieldAcc>().path[0], (DField{"a_X420", deps({"a_X420"})}));

  // x' = 1; y = x' + 1, where y is written first: a later sibling is visible.
  const auto primed = dependencyC(
      kStart, program({}, {gSmpl(defV("y", {}, bin("+", ev("x'"), num(1)))),
                           gSmpl(defV("x'", {}, num(1)))},
                      gvar("g")));
  EXPECT_EQ(groundNames(progOf(primed)), (Names{"xX_X41b", "y_X41a"}));
  EXPECT_EQ(depNames(progOf(primed).defs[1].as<DGDefSmpl>().ann), (Names{"+", "xX_X41b"}));
}

// data P = P {w :: Int}
// step v prev curr = let x = 1 in random unbound [prev u .^ w + x | (e, u) <- is v, e .^ w > 0]
TEST(ScopeCheck, AggregationBindsEdgeAndNeighbourKept) {
  const DExpr agg = DAggr{DAggChoice{ev("unbound"), ""}, bin("+", prevAt("u", {"w"}), ev("x")),
                          DGenI{""}, {bin(">", edgeAt({"w"}), num(0))}, ""};
  const auto result = dependencyC(
      kStart, program({record("P", {{"w", tInt()}})}, {gVC("step", {defV("x", {}, num(1))}, agg)},
                      gvar("g")));
  // P w g step v prev curr x, then e and u once the generator is checked.
  EXPECT_EQ(result.second, 0x423);

  const auto& vc = progOf(result).defs[0].as<DGDefVC>().def;
  const DAggr& a = vc.body.as<DAggr>();
  EXPECT_EQ(depNames(a.ann), (Names{"v", "+", "prev", "w_X41a", "x_X420", ">"}));
  EXPECT_EQ(a.gen, DGen(DGenI{deps({"v"})}));
  // The aggregator is not visited: its default keeps its name and depends on nothing.
  EXPECT_EQ(a.agg, DAgg(DAggChoice{DExpr(DVExp{DVar{"unbound", none()}, none()}), none()}));
  const DFieldAcc& read = a.body->as<DFunAp>().args[0].as<DFieldAcc>();
  EXPECT_EQ(read.table, DTableExpr(DPrev{DVar{"u", deps({"u"})}, deps({"prev", "u"})}));
  const DFieldAccE& edge = a.conds[0].as<DFunAp>().args[0].as<DFieldAccE>();
  EXPECT_EQ(edge.edge, (DEdge{deps({"e"})}));
  EXPECT_EQ(depNames(vc.ann), (Names{"v", "+", "prev", "w_X41a", ">"}));

  // Over all vertices no vertex "v" is needed, and only "u" is bound.
  const DExpr overAll = DAggr{DAggSum{""}, call("vid", {ev("u")}), DGenG{""}, {}, ""};
  const auto all = dependencyC(kStart, program({}, {gSmpl(defV("s", {}, overAll))}, gvar("g")));
  EXPECT_EQ(all.second, 0x41c);
  EXPECT_EQ(depNames(progOf(all).defs[0].as<DGDefSmpl>().ann), Names{"vid"});
}

// init v = 0; step v prev curr = 0; iterate until not g
TEST(ScopeCheck, UntilBindsItsOwnGraphLast) {
  const auto result = dependencyC(
      kStart, program({}, {gVI("init", {}, num(0)), gVC("step", {}, num(0))},
                      pregel("init", "step", DTermU{call("not", {ev("g")}), ""}, gvar("g"))));
  EXPECT_EQ(result.second, 0x421);
  const DPregel& main = progOf(result).result.as<DPregel>();
  EXPECT_EQ(depNames(main.term.as<DTermU>().ann), (Names{"not", "g"}));
  // The until condition's "g" and the program's "g" are two bindings of one spelling.
  EXPECT_EQ(depNames(main.ann), (Names{"init_X41a", "step_X41b", "not", "g", "g"}));
  EXPECT_EQ(depNames(progOf(result).ann), (Names{"not", "g"}));
}

// init v = let a = (let b = 1 in b + c); c = 2 in a
TEST(ScopeCheck, VertexFunctionLocalsAreFlattenedInOrder) {
  const auto result = dependencyC(
      kStart,
      program({},
              {gVI("init",
                   {defV("a", {defV("b", {}, num(1))}, bin("+", ev("b"), ev("c"))),
                    defV("c", {}, num(2))},
                   ev("a"))},
              gvar("g")));
  EXPECT_EQ(result.second, 0x41f);
  const auto& vi = progOf(result).defs[0].as<DGDefVI>().def;
  Names locals;
  for (const DSmplDef& d : vi.defs) {
    locals.push_back(getName(d));
    EXPECT_TRUE(d.as<DDefVar>().defs.empty());
  }
  EXPECT_EQ(locals, (Names{"c_X41d", "b_X41e", "a_X41c"}));
  EXPECT_EQ(depNames(vi.defs[2].as<DDefVar>().ann), (Names{"+", "c_X41d"}));
}

// f x = let p = (let r = 1 in q + x); q = 1 in p
TEST(ScopeCheck, FunctionParametersAndNestedLocals) {
  const auto result = dependencyC(
      kStart, program({},
                      {gSmpl(defF("f", {"x"},
                                  {defV("p", {defV("r", {}, num(1))}, bin("+", ev("q"), ev("x"))),
                                   defV("q", {}, num(1))},
                                  ev("p")))},
                      gvar("g")));
  const DDefFun& f = progOf(result).defs[0].as<DGDefSmpl>().def.as<DDefFun>();
  EXPECT_EQ(f.params, (std::vector<DVar>{DVar{"x_X41b", none()}}));
  EXPECT_EQ(f.name, DFun(DFunName{"f_X41a", none()}));
  ASSERT_EQ(f.defs.size(), 2u);
  EXPECT_EQ(getName(f.defs[0]), "q_X41d");
  EXPECT_EQ(getName(f.defs[1]), "p_X41c");
  // Outside vertex functions the nesting stays.
  const DDefVar& p = f.defs[1].as<DDefVar>();
  ASSERT_EQ(p.defs.size(), 1u);
  EXPECT_EQ(getName(p.defs[0]), "r_X41e");
  EXPECT_EQ(depNames(f.ann), (Names{"+", "x_X41b"}));
}

// step v prev curr = 0; gf h = let a = gmap step h in a
TEST(ScopeCheck, GraphFunctionKeepsItsParameter) {
  const DGroundDef gf = DGDefGF{
      DDefGraphFun{fun("gf"), var("h"),
                   {DDefGraphVar{var("a"), DGMap{fun("step"), gvar("h"), ""}, ""}}, gvar("a"), ""},
      ""};
  const auto result =
      dependencyC(kStart, program({}, {gVC("step", {}, num(0)), gf}, gvar("g")));
  EXPECT_EQ(result.second, 0x421);
  const DProg& p = progOf(result);
  EXPECT_EQ(groundNames(p), (Names{"step_X41a", "gf_X41b"}));
  const Ann mapAnn = deps({"step_X41a", "h"});
  const DDefGraphFun expected{
      DFunName{"gf_X41b", none()},
      DVar{"h", none()},
      {DDefGraphVar{DVar{"a_X420", none()},
                    DGMap{DFunName{"step_X41a", deps({"step_X41a"})},
                          DGraphExpr(DGVar{DVar{"h", deps({"h"})}, deps({"h"})}), mapAnn},
                    mapAnn}},
      DGVar{DVar{"a_X420", deps({"a_X420"})}, deps({"a_X420"})},
      mapAnn};
  EXPECT_EQ(show(p.defs[1].as<DGDefGF>().def), show(expected));
  EXPECT_EQ(depNames(p.ann), Names{"g"});
}

// a = min 1 2; b = max 1 2: the definitions are reordered, their merged list is not.
TEST(ScopeCheck, DependencyListFollowsSourceOrder) {
  const auto result = dependencyC(
      kStart, program({}, {gSmpl(defV("a", {}, call("min", {num(1), num(2)}))),
                           gSmpl(defV("b", {}, call("max", {num(1), num(2)})))},
                      gvar("g")));
  EXPECT_EQ(groundNames(progOf(result)), (Names{"b_X41b", "a_X41a"}));
  EXPECT_EQ(depNames(progOf(result).ann), (Names{"min", "max", "g"}));
  EXPECT_EQ(depNames(result.first.ann), (Names{"min", "max"}));
}

// (p, q) = (1, 2); r = p + q; s = 1
TEST(ScopeCheck, TupleDefinitionIsOneSibling) {
  const auto result = dependencyC(
      kStart, program({}, {gSmpl(defT({"p", "q"}, {}, DTuple{{num(1), num(2)}, ""})),
                           gSmpl(defV("r", {}, bin("+", ev("p"), ev("q")))),
                           gSmpl(defV("s", {}, num(1)))},
                      gvar("g")));
  const DProg& p = progOf(result);
  EXPECT_EQ(groundNames(p), (Names{"s_X41d", "p_X41a", "r_X41c"}));
  EXPECT_EQ(getNames(p.defs[1]), (Names{"p_X41a", "q_X41b"}));
}

}  // namespace
}  // namespace lumbra
