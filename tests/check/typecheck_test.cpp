/*
 * Runs the type checker on small hand-built syntax trees and compares annotations, pending
 * equations, solutions and error messages with exact expected values. Whole programs and
 * definitions go through typing or typing0; other tests call the steps beneath them, where
 * equations are collected, solved and applied. Fresh variables are named t0, t1 and so on from a
 * counter, so the expected strings also fix the order in which the checker walks the tree: one
 * variable drawn more, or earlier, shifts the names that follow.
 */
#include "check/typecheck.h"

#include <gtest/gtest.h>

#include "check_helpers.h"

namespace lumbra {
namespace {

using namespace lumbra::testing;

const DTypeTerm kInt = typeDTInt();

// The 25 built-ins close every bindings list of a type error, in table order.
const std::string kBuiltInLines =
    "fst :: ((a, b) -> a) , (True)\n"
    "snd :: ((a, b) -> b) , (True)\n"
    "Pair :: (a -> (b -> (Pair a b))) , (True)\n"
    "_fst :: ((Pair a b) -> a) , (True)\n"
    "_snd :: ((Pair a b) -> b) , (True)\n"
    "+ :: (a -> (a -> a)) , (True)\n"
    "/ :: (a -> (a -> a)) , (True)\n"
    "* :: (a -> (a -> a)) , (True)\n"
    "- :: (a -> (a -> a)) , (True)\n"
    "neg :: (a -> a) , (True)\n"
    "!= :: (a -> (a -> Bool)) , (True)\n"
    "== :: (a -> (a -> Bool)) , (True)\n"
    ">= :: (a -> (a -> Bool)) , (True)\n"
    "<= :: (a -> (a -> Bool)) , (True)\n"
    "< :: (a -> (a -> Bool)) , (True)\n"
    "> :: (a -> (a -> Bool)) , (True)\n"
    "|| :: (Bool -> (Bool -> Bool)) , (True)\n"
    "&& :: (Bool -> (Bool -> Bool)) , (True)\n"
    "not :: (Bool -> Bool) , (True)\n"
    "min :: (a -> (a -> a)) , (True)\n"
    "max :: (a -> (a -> a)) , (True)\n"
    "mod :: (a -> (a -> a)) , (True)\n"
    "val :: ((Vertex a b) -> a) , (True)\n"
    "vid :: ((Vertex a b) -> Int) , (True)\n"
    "bot :: a , (True)\n";

DProgramSpec programOf(std::vector<DGroundDef> defs, DGraphExpr result) {
  return DProgramSpec{{}, DProg{fun("main"), std::move(defs), std::move(result), ""}, ""};
}

// main g = let init v = 0; step v prev curr = minimum [ prev u | (e, u) <- is v ]
//          in lumbra init step Fix (g)
DProgramSpec minimumProgram() {
  const DExpr body = DAggr{DAggMin{""}, DExpr(DFieldAcc{DPrev{DVar{"u", ""}, ""}, {}, ""}), DGenI{""}, {}, ""};
  return programOf({DGDefVI{DDefVertInit{fun("init"), {}, num(0), ""}, ""},
                    DGDefVC{DDefVertComp{fun("step"), {}, body, ""}, ""}},
                   DPregel{fun("init"), fun("step"), DTermF{""}, gvar("g"), ""});
}

TEST(Typing, WholeProgramNumbersVariablesInWalkOrder) {
  const auto [typed, st] = typing0(minimumProgram());
  // The counter holds the number of the next fresh variable, so 0x20 means that t0 to t31 were
  // drawn for this program.
  EXPECT_EQ(st.counter, 0x20);
  EXPECT_EQ(typeText(typed.ann), "((Graph t0 t1) -> (Graph Int t1))");
  const DProg& prog = typed.prog;
  EXPECT_EQ(typeText(prog.ann), "((Graph t0 t1) -> (Graph Int t1))");
  EXPECT_EQ(typeText(getData(prog.name)), "((Graph t0 t1) -> (Graph Int t1))");

  // Each definition keeps the types its own solve step gave it.
  const DDefVertInit& init = prog.defs[0].as<DGDefVI>().def;
  EXPECT_EQ(typeText(init.ann), "((Vertex t2 t3) -> Int)");
  EXPECT_EQ(typeText(prog.defs[0].as<DGDefVI>().ann), "((Vertex t2 t3) -> Int)");
  const DDefVertComp& step = prog.defs[1].as<DGDefVC>().def;
  // The result type t10 is still open here, since a minimum over prev u fits whatever the table
  // returns. It becomes Int where the program's own step joins step to init.
  EXPECT_EQ(typeText(step.ann),
            "((Vertex t5 t6) -> (((Vertex t7 t6) -> t10) -> (((Vertex t7 t6) -> t10) -> t10)))");
  const DAggr& agg = step.body.as<DAggr>();
  EXPECT_EQ(typeText(agg.ann), "t10");
  EXPECT_EQ(typeText(getData(agg.agg)), "t10");
  EXPECT_EQ(typeText(getData(agg.gen)), "(t5, t6)");
  const DFieldAcc& acc = agg.body->as<DFieldAcc>();
  EXPECT_EQ(typeText(acc.ann), "t10");
  // u has the type (Vertex t5 t6) while step's signature gives the table (Vertex t7 t6). The use
  // of prev takes its own instance of the table's vertex type, so t7 is not tied to t5.
  EXPECT_EQ(typeText(acc.table.as<DPrev>().v.ann), "(Vertex t5 t6)");

  // The uses in the graph expression are fresh instances, solved by the program's step.
  const DPregel& pregel = prog.result.as<DPregel>();
  EXPECT_EQ(typeText(pregel.ann), "(Graph Int t1)");
  EXPECT_EQ(typeText(getData(pregel.init)), "((Vertex t0 t1) -> Int)");
  EXPECT_EQ(typeText(getData(pregel.step)),
            "((Vertex t0 t1) -> (((Vertex t17 t1) -> Int) -> (((Vertex t17 t1) -> Int) -> Int)))");
  EXPECT_EQ(typeText(getData(pregel.term)), "(Graph Int t1)");
  EXPECT_EQ(typeText(getData(*pregel.input)), "(Graph t0 t1)");

  // Every annotation is (type, previous annotation).
  EXPECT_EQ(*std::get<AnnPair>(pregel.ann.v).second, Ann(""));
  // The names bound during the check, such as g, init and step, are gone again, which leaves as
  // many bindings as initEnv gives.
  EXPECT_EQ(st.bindings.size(), initEnv().size());
}

TEST(Typing, RepeatedRunsAgreeAndKeepThePreviousAnnotation) {
  const DProgramSpec p = minimumProgram();
  EXPECT_EQ(typing(p), typing(p));
  EXPECT_EQ(typing(p), typing0(p).first);
  const auto [once, st] = typing0(DExpr(DCExp{DCInt{1, "q"}, "p"}));
  EXPECT_EQ(once, DExpr(DCExp{DCInt{1, annPair(kInt, "q")}, annPair(kInt, "p")}));
  // Checking a tree that is already typed wraps the old annotation instead of replacing it: p
  // becomes (Int, p) and then (Int, (Int, p)).
  const auto [twice, st2] = typing0(once);
  EXPECT_EQ(getData(twice), annPair(kInt, annPair(kInt, "p")));
}

TEST(Typing, PendingEquationsAndTheirSolution) {
  const DExpr sum = binop("+", num(1), num(2));
  const auto [typed, pending] = typingP(sum);
  EXPECT_EQ(equationTexts(pending),
            std::vector<std::string>{"(t0 -> (t0 -> t0)) == (Int -> (Int -> t1))"});
  // Result parts are compared first, so t0 == t1 binds t1, the greater name, to t0. Then t0 == Int
  // binds t0, and that pair goes in front. Applying the last pair first turns t1 into t0 and then
  // into Int.
  EXPECT_EQ(typingPP(sum).second, (Subst{{{"t0", kInt}, {"t1", tv("t0")}}}));
}

// f x = let y = not 1 in x: the local definition is named, the parameter is in scope.
TEST(TypingMessages, ErrorInALocalDefinition) {
  const DSmplDef y = DDefVar{DVar{"y", ""}, {}, call("not", {num(1)}), ""};
  const DSmplDef f = DDefFun{fun("f"), {DVar{"x", ""}}, {y}, var("x"), ""};
  // The conflict appears when the equations of y are solved, so the message names y and not f.
  // Here t0 is the type of x and t1 the result of the call; y is missing from the bindings because
  // it is not bound while its own body is checked.
  EXPECT_EQ(userErrorOf([&] { typing0(f); }),
            "not unifiable: head symbol conflict; DTypeTerm \"Bool\" [] != DTypeTerm \"Int\" []\n"
            "Constraints: \n"
            "t2 == t1\n"
            "(Bool -> Bool) == (Int -> t1)\n"
            "\nin typing DDefVar (DVar \"y\" \"\") [] (DFunAp (DFun \"not\" \"\") "
            "[DCExp (DCInt 1 \"\") \"\"] \"\") \"\""
            "\n\nTerm: y = not (1)"
            "\nBindings: \n"
            "x :: t0 , (False)\n" +
                kBuiltInLines);
}

TEST(TypingMessages, ErrorInAVertexInitialisationListsTheNestedBindings) {
  const DProgramSpec p = programOf({DGDefVI{DDefVertInit{fun("init"), {}, call("not", {num(1)}), ""}, ""}},
                                   gvar("g"));
  // The syntax tree holds no parameter for init: the checker binds v itself, with fresh t2 and t3.
  // Bindings are listed innermost first, so v stands before g, whose t0 and t1 were drawn earlier.
  EXPECT_EQ(userErrorOf([&] { typing(p); }),
            "not unifiable: head symbol conflict; DTypeTerm \"Bool\" [] != DTypeTerm \"Int\" []\n"
            "Constraints: \n"
            "t5 == ((Vertex t2 t3) -> t4)\n"
            "(Bool -> Bool) == (Int -> t4)\n"
            "\nin typing DDefVertInit (DFun \"init\" \"\") [] (DFunAp (DFun \"not\" \"\") "
            "[DCExp (DCInt 1 \"\") \"\"] \"\") \"\""
            "\n\nTerm: init v = not (1)"
            "\nBindings: \n"
            "v :: (Vertex t2 t3) , (False)\n"
            "g :: (Graph t0 t1) , (False)\n" +
                kBuiltInLines);
}

// A termination count is solved on its own and names the count expression.
TEST(TypingMessages, ErrorInATerminationCount) {
  TypeState st;
  EXPECT_EQ(userErrorOf([&] { typeCheck(st, DTermination(DTermI{boolean(true), ""})); }),
            "not unifiable: head symbol conflict; DTypeTerm \"Bool\" [] != DTypeTerm \"Int\" []\n"
            "Constraints: \n"
            "Bool == Int\n"
            "\nin typing DCExp (DCBool True \"\") \"\""
            "\n\nTerm: True"
            "\nBindings: \n");
}

TEST(TypingMessages, UndefinedNames) {
  // a = b + 1; b = 1: a sibling is bound only once it has been checked.
  const DProgramSpec p = programOf(
      {DGDefSmpl{DDefVar{DVar{"a", ""}, {}, binop("+", var("b"), num(1)), ""}, ""},
       DGDefSmpl{DDefVar{DVar{"b", ""}, {}, num(1), ""}, ""}},
      gvar("g"));
  // The message prints the whole checker state, so its start and end are compared and the rest of
  // the built-in table between them is skipped. The final 3 is the counter: t0 and t1 went to g,
  // and one more variable was drawn before the lookup of b failed.
  const std::string message = userErrorOf([&] { typing(p); });
  const std::string head =
      "\nUndefined in typechecking:: no b in (([(\"g\",(DTypeTerm \"Graph\" [DTypeVar \"t0\",DTypeVar "
      "\"t1\"],False)),(\"fst\",(DTypeTerm \"->\" [DTypeTerm \"(,)\" [DTypeVar \"a\",DTypeVar \"b\"],"
      "DTypeVar \"a\"],True)),";
  const std::string tail = "(\"bot\",(DTypeVar \"a\",True))],[1],[\"t0\",\"t1\"]),[],3)";
  EXPECT_EQ(message.substr(0, head.size()), head);
  // This has to stop the test: with a shorter message the unsigned difference below would wrap and
  // substr would throw out_of_range.
  ASSERT_GE(message.size(), tail.size());
  EXPECT_EQ(message.substr(message.size() - tail.size()), tail);

  // A definition does not see its own name.
  const DSmplDef f = DDefFun{fun("f"), {DVar{"x", ""}}, {}, call("f", {var("x")}), ""};
  // With position 0, rfind can match at the start alone, so a result of 0 means that the message
  // begins with this text.
  EXPECT_EQ(userErrorOf([&] { typing0(f); }).rfind("\nUndefined in typechecking:: no f in ((", 0), 0u);

  // A written type names a record that nothing declares.
  TypeState empty;
  EXPECT_EQ(userErrorOf([&] { typeCheck(empty, DType(DTRecord{DConstructor{"Node", ""}, {}, ""})); }),
            "\nUndefined in typechecking:: no Node in (([],[],[]),[],0)");
}

TEST(TypingGenerated, ConstantKeepsTheCounterWhateverTheExpectedType) {
  const DExpr one = num(1);
  const Ann data = DASTData{kInt, {}};
  for (const DTypeTerm& expected : {kInt, typeDTBool(), tv("t3")}) {
    // A constant draws no variable and adds no equation, so the 7 passed in comes back and the
    // substitution stays empty. The expected type is not compared with Int here, which is why Bool
    // gives no error.
    const TypedExpr r = typing2P({}, one, expected, 7);
    EXPECT_EQ(r.expr, DExpr(DCExp{DCInt{1, data}, data}));
    EXPECT_EQ(r.subst, Subst{});
    EXPECT_EQ(r.counter, 7);
  }
}

TEST(TypingGenerated, EnvironmentsOfVertexComputations) {
  const DTypeTerm a = tv("a"), b = tv("b"), c = tv("c"), d = tv("d");
  const TypeBindList env = buildVertCompEnv(a, b, c, d, buildProgEnv(a, b, {{"k", kInt}}));
  const DTypeTerm table = typeFunction({typeVertex({c, b}), d});
  EXPECT_EQ(env, (TypeBindList{{resultTypeVarName, d},
                               {"v", typeVertex({a, b})},
                               {"prev", table},
                               {"curr", table},
                               {"g", typeGraph({a, b})},
                               {"k", kInt}}));

  // Every variable of "v" is instantiated afresh.
  const TypedExpr useV = typing2P(env, var("v"), kInt, 0);
  EXPECT_EQ(getType(getData(useV.expr)), typeVertex({tv("t0"), tv("t1")}));
  EXPECT_EQ(useV.counter, 2);

  // A table keeps the caller's edge and result types, so they survive the solution.
  const DExpr prevV = DFieldAcc{DPrev{DVar{"v", ""}, ""}, {}, ""};
  const TypedExpr useTable = typing2(env, prevV, kInt, 0);
  // Four variables are drawn and three are solved. Of two variables the greater name in text order
  // is bound, and b and d sort before t2 and t3, so the caller's names remain. The vertex types of
  // the table and of v meet in t0, which stays free.
  EXPECT_EQ(useTable.subst, (Subst{{{"t1", tv("t0")}, {"t2", b}, {"t3", d}}}));
  EXPECT_EQ(useTable.counter, 4);
  EXPECT_EQ(getData(useTable.expr), annPair(d, ""));
  EXPECT_EQ(useTable.expr.as<DFieldAcc>().table.as<DPrev>().v.ann, annPair(typeVertex({tv("t0"), b}), ""));
}

}  // namespace
}  // namespace lumbra
