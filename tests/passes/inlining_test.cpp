/*
 * Runs the inliner over small typed programs and compares the rendered result and the returned
 * counter with hand-built expectations. A test builds a program with the shared builders, passes
 * it to `runInlining` with a starting number, and checks the trees through `show`. The start value
 * matters, because fresh names end in the hexadecimal form of the counter: 1100 yields `_X44c`.
 * Programs that must be refused go through `inliningError`, which turns the thrown `UserError`
 * into a string.
 */
#include "passes/inlining.h"

#include <gtest/gtest.h>

#include "ast/error.h"
#include "ast/show.h"
#include "typed_builders.h"

namespace lumbra {
namespace {

using namespace typed;

// Returns a reference into `p`, so the program must outlive the result. The index counts ground
// definitions of the output, where simple definitions come last, and `at` throws if it is out of
// range.
const DDefVertComp& vertComp(const DProgramSpec& p, size_t i) {
  return p.prog.defs.at(i).as<DGDefVC>().def;
}

// The running example: f x y = let t = x + y in t * 2, called on a and b.
DSmplDef functionF() {
  // The names already carry suffixes from an earlier numbering, the highest being 0x420 (1056).
  // Starting the counter at 1100 keeps new suffixes clear of them.
  return defF("f", {{"x_X41e", tInt()}, {"y_X41f", tInt()}},
              {defV("t_X420", {}, plus(var("x_X41e", tInt()), var("y_X41f", tInt())))},
              bin("*", var("t_X420", tInt()), lit(2), tInt()));
}

// One call takes one number for each local and each parameter of the function. From 1100 (0x44c),
// `t` is numbered first and gets 44c, then `x` gets 44d and `y` 44e, leaving 1103. The list order
// differs from the numbering order: parameters are emitted ahead of `t`, whose body reads them.
TEST(Inlining, CopiesLocalsBeforeParametersAndContinuesTheCounter) {
  const DProgramSpec in = program(
      {smpl(functionF()),
       vc("s", {defV("a", {}, lit(1)), defV("b", {}, lit(2))},
          call("f", {var("a", tInt()), var("b", tInt())}, tInt()))},
      gvar("g"));
  const auto [out, counter] = runInlining(in, 1100);

  EXPECT_EQ(counter, 1103);
  // Fatal on purpose: `vertComp(out, 0)` below relies on the single remaining definition being the
  // vertex computation.
  ASSERT_EQ(out.prog.defs.size(), 1u);  // the function definition is gone
  const DDefVertComp expected{
      DFunName{"s", ty(typeSolid("VC"))},
      {defV("a", {}, lit(1)), defV("b", {}, lit(2)), defV("x_X41e_X44d", {}, var("a", tInt())),
       defV("y_X41f_X44e", {}, var("b", tInt())),
       defV("t_X420_X44c", {}, plus(var("x_X41e_X44d", tInt()), var("y_X41f_X44e", tInt())))},
      bin("*", var("t_X420_X44c", tInt()), lit(2), tInt()),
      ty(typeSolid("VC"))};
  EXPECT_EQ(show(vertComp(out, 0)), show(expected));
}

// A suffix already in a name is kept, not replaced: `d_X41a` becomes `d_X41a_X42f`, since 1071 is
// 0x42f. With no parameters the only number used is the one for the local, so the counter ends at
// 1072.
TEST(Inlining, RenamingAppendsAFurtherSuffix) {
  const DSmplDef d = defF("d", {}, {defV("d_X41a", {}, lit(4))}, var("d_X41a", tInt()));
  const DProgramSpec in = program({smpl(d), vc("s", {}, call("d", {}, tInt()))}, gvar("g"));
  const auto [out, counter] = runInlining(in, 1071);
  EXPECT_EQ(counter, 1072);
  EXPECT_EQ(show(vertComp(out, 0).defs), show(std::vector<DSmplDef>{defV("d_X41a_X42f", {}, lit(4))}));
  EXPECT_EQ(show(vertComp(out, 0).body), show(var("d_X41a_X42f", tInt())));
}

// Lifted definitions land before the definition they come from; program-level simple
// definitions move behind the other ground definitions.
TEST(Inlining, FlattensLocalListsInTraversalOrder) {
  const DSmplDef inc = defF("inc", {{"p", tInt()}}, {}, plus(var("p", tInt()), lit(1)));
  const auto incOf = [](DExpr e) { return call("inc", {std::move(e)}, tInt()); };
  // `w` has locals of its own and calls at three places: in `l1`, in `l2` and in its body. Each
  // call yields one parameter definition `p`, which makes the traversal order readable from the
  // suffixes.
  const DSmplDef w = defV("w", {defV("l1", {}, incOf(lit(1))), defV("l2", {}, incOf(lit(2)))},
                          incOf(var("l1", tInt())));
  const DProgramSpec in = program({smpl(inc), smpl(defV("x", {}, incOf(lit(5)))),
                                   vc("s", {w}, incOf(var("w", tInt()))), smpl(defV("y", {}, lit(7)))},
                                  gvar("g"));
  // Numbers follow input order, not output order: `x` comes first in the input and takes 0x400,
  // although it ends up behind `s`. Within `s`, the calls in `l1` and `l2` take 0x401 and 0x402,
  // the body of `w` 0x403 and the body of `s` 0x404, so the counter stops at 0x405.
  const auto [out, counter] = runInlining(in, 0x400);

  const auto incBody = [](const std::string& p) { return plus(var(p, tInt()), lit(1)); };
  // Parameters lifted from one local list are gathered in front of that whole list: `p_X401` and
  // `p_X402` both precede `l1`, rather than each standing next to its user. `p_X403` must still
  // follow `l1`, because its value is `l1`.
  const DProgramSpec expected = program(
      {vc("s",
          {defV("p_X401", {}, lit(1)), defV("p_X402", {}, lit(2)), defV("l1", {}, incBody("p_X401")),
           defV("l2", {}, incBody("p_X402")), defV("p_X403", {}, var("l1", tInt())),
           defV("w", {}, incBody("p_X403")), defV("p_X404", {}, var("w", tInt()))},
          incBody("p_X404")),
       smpl(defV("p_X400", {}, lit(5))), smpl(defV("x", {}, incBody("p_X400"))),
       smpl(defV("y", {}, lit(7)))},
      gvar("g"));
  EXPECT_EQ(show(out), show(expected));
  EXPECT_EQ(counter, 0x405);
}

// id q = let r = q in r, used at Int and at Bool: two independent copies, each typed by its call.
TEST(Inlining, FunctionUsedTwiceAtTwoTypes) {
  // `q` and `r` share the type variable `t1`, so unifying the function type with a call's type
  // fixes both. The first call turns `t1` into Int, and the second must start again from the open
  // type to reach Bool.
  const DSmplDef id = defF("id", {{"q", tv("t1")}}, {defV("r", {}, var("q", tv("t1")))}, var("r", tv("t1")));
  const DProgramSpec in = program(
      {smpl(id), vc("s",
                    {defV("m", {}, call("id", {lit(3)}, tInt())),
                     defV("n", {}, call("id", {litB(true)}, tBool()))},
                    tuple({var("m", tInt()), var("n", tBool())}))},
      gvar("g"));
  const auto [out, counter] = runInlining(in, 0x400);

  // Each copy numbers its local before its parameter, giving `r_X400` with `q_X401`, then `r_X402`
  // with `q_X403`. Both copies precede `m` and `n`, which are left as plain references to the
  // copied `r`.
  const std::vector<DSmplDef> expected{
      defV("q_X401", {}, lit(3)),          defV("r_X400", {}, var("q_X401", tInt())),
      defV("q_X403", {}, litB(true)),      defV("r_X402", {}, var("q_X403", tBool())),
      defV("m", {}, var("r_X400", tInt())), defV("n", {}, var("r_X402", tBool()))};
  EXPECT_EQ(show(vertComp(out, 0).defs), show(expected));
  EXPECT_EQ(counter, 0x404);
}

// g w = f w, where f p = let t = p + 1 in t: g already holds f's copy, which every call of g
// copies again.
TEST(Inlining, NestedCopiesAreRenamedAgainAtEachCall) {
  const DSmplDef f = defF("f", {{"p", tInt()}}, {defV("t", {}, plus(var("p", tInt()), lit(1)))}, var("t", tInt()));
  // When `f` is inlined into `g`, `t` takes 0x400 and `p` takes 0x401, and both become locals of
  // `g`. Those two numbers are spent once, however often `g` is called.
  const DSmplDef g = defF("g", {{"w", tInt()}}, {}, call("f", {var("w", tInt())}, tInt()));
  const DProgramSpec in = program(
      {smpl(f), smpl(g), vc("s", {}, plus(call("g", {lit(5)}, tInt()), call("g", {lit(6)}, tInt())))},
      gvar("g0"));
  const auto [out, counter] = runInlining(in, 0x400);

  // A call of `g` now copies two locals and one parameter, so it uses three numbers. The first
  // call takes 0x402 for `p_X401`, 0x403 for `t_X400` and 0x404 for `w`; the second takes 0x405 to
  // 0x407. With the two spent inside `g`, the counter reaches 0x408. Without the second suffix,
  // both calls would define `p_X401` and `t_X400` in the same list.
  const std::vector<DSmplDef> expected{
      defV("w_X404", {}, lit(5)),
      defV("p_X401_X402", {}, var("w_X404", tInt())),
      defV("t_X400_X403", {}, plus(var("p_X401_X402", tInt()), lit(1))),
      defV("w_X407", {}, lit(6)),
      defV("p_X401_X405", {}, var("w_X407", tInt())),
      defV("t_X400_X406", {}, plus(var("p_X401_X405", tInt()), lit(1)))};
  EXPECT_EQ(show(vertComp(out, 0).defs), show(expected));
  EXPECT_EQ(show(vertComp(out, 0).body), show(plus(var("t_X400_X403", tInt()), var("t_X400_X406", tInt()))));
  EXPECT_EQ(counter, 0x408);
}

TEST(Inlining, WithoutUserFunctionsOnlyFlattensAndReorders) {
  // `max` has no definition in the program, so its call has to come through unchanged instead of
  // being treated as an unknown user function.
  const DExpr builtin = call("max", {var("w", tInt()), lit(3)}, tInt());
  const DProgramSpec in = program(
      {smpl(defV("x", {defV("y", {}, lit(1))}, plus(var("y", tInt()), lit(1)))),
       vc("s", {defV("w", {defV("z", {}, lit(2))}, var("z", tInt()))}, builtin)},
      gvar("g"));
  // Flattening moves definitions without renaming them, so no number is drawn and the counter
  // returns as 77.
  const auto [out, counter] = runInlining(in, 77);
  const DProgramSpec expected = program(
      {vc("s", {defV("z", {}, lit(2)), defV("w", {}, var("z", tInt()))}, builtin),
       smpl(defV("y", {}, lit(1))), smpl(defV("x", {}, plus(var("y", tInt()), lit(1))))},
      gvar("g"));
  EXPECT_EQ(show(out), show(expected));
  EXPECT_EQ(counter, 77);
}

// A call inside an aggregation whose arguments do not mention the aggregation's variables is
// inlined; its parameter definition moves out of the aggregation.
TEST(Inlining, CallInsideAnAggregationIsLiftedOut) {
  const DSmplDef inc = defF("inc", {{"p", tInt()}}, {}, plus(var("p", tInt()), lit(1)));
  // Reads the table at `u`, the aggregation's own vertex. This half of the sum has to stay inside,
  // while the argument 1 of `inc` depends on nothing bound there and can leave.
  const DExpr dist = access("prev", "u", {{"d", tInt()}}, typeSolid("R"));
  const DProgramSpec in =
      program({smpl(inc), vc("s", {}, aggIn(plus(call("inc", {lit(1)}, tInt()), dist)))}, gvar("g"));
  const auto [out, counter] = runInlining(in, 0x400);
  EXPECT_EQ(show(vertComp(out, 0).defs), show(std::vector<DSmplDef>{defV("p_X400", {}, lit(1))}));
  EXPECT_EQ(show(vertComp(out, 0).body), show(aggIn(plus(plus(var("p_X400", tInt()), lit(1)), dist))));
}

// Gives the error text of a refused program, or an empty string when inlining succeeds. Other
// exception types are not caught, so they fail the calling test instead of passing for a refusal.
std::string inliningError(const DProgramSpec& p) {
  try {
    runInlining(p, 0x400);
  } catch (const UserError& e) {
    return e.what();
  }
  return "";
}

// Programs whose inlined form would name a function, parameter or variable that nothing binds
// any more are refused, naming the function and the place of its use.
TEST(Inlining, RefusesWhatWouldBeLeftUnbound) {
  const DSmplDef inc = defF("inc", {{"p", tInt()}}, {}, plus(var("p", tInt()), lit(1)));
  const DTypeTerm incT = fn({tInt(), tInt()});
  const auto incOf = [](DExpr e) { return call("inc", {std::move(e)}, tInt()); };
  // Wraps the call in a comparison because an Until condition has to be Bool.
  const DExpr cmp = bin(">", incOf(lit(1)), lit(0), tBool());
  // Called below with one argument and a function as the result type. The types alone allow this
  // as a partial application, but inlining it would leave `q` without a value.
  const DSmplDef add = defF("add", {{"p", tInt()}, {"q", tInt()}}, {}, plus(var("p", tInt()), var("q", tInt())));
  // `app` calls its own parameter, and `app2` calls a local that stands for `max`. In both, the
  // called name is a variable of the function, not a definition of the program.
  const DSmplDef app = defF("app", {{"h", incT}, {"x", tInt()}}, {}, call("h", {var("x", tInt())}, tInt()));
  const DSmplDef app2 = defF("app2", {{"x", tInt()}}, {defV("k", {}, var("max", incT))},
                             call("k", {var("x", tInt())}, tInt()));
  const DTypeTerm vt = typeVertex({tv("vv"), tv("ve")});
  // Uses the parameter `w` as the vertex of a table access, a position that holds a variable and
  // not an arbitrary expression.
  const DSmplDef at = defF("at", {{"w", vt}}, {}, access("prev", "w", {{"d", tInt()}}, typeSolid("R")));
  // A graph function whose iteration count calls `inc`. It has no locals, so the call in the count
  // is the only thing to refuse.
  const DDefGraphFun gf{funRef("h", fn({graphT(), graphT()})), DVar{"p", ty(graphT())}, {},
                        pregel("i", "s", iterT(incOf(lit(2))), gvar("p")), ty(fn({graphT(), graphT()}))};

  const struct {
    const char* what;
    DProgramSpec program;
    // Fragments that have to occur in the message. Matching fragments leaves the rest of the
    // wording free while still pinning the function, the construct and the place.
    std::vector<std::string> mentions;
  } cases[] = {
      {"call in an Iter count",
       program({smpl(inc)}, pregel("i", "s", iterT(incOf(lit(3))), gvar("g"))),
       {"user function inc", "\"Iter\" count", "the result of program prog"}},
      {"call in an Until condition of a graph variable",
       program({smpl(inc), DGDefGV{DDefGraphVar{DVar{"x", ty(graphT())},
                                                pregel("i", "s", untilT(cmp), gvar("g")), ty(graphT())},
                                   ty(graphT())}},
               gvar("x")),
       {"user function inc", "\"Until\"", "graph variable x"}},
      {"call in a graph function",
       program({smpl(inc), DGDefGF{gf, ty(fn({graphT(), graphT()}))}}, gvar("g")),
       {"user function inc", "graph function h"}},
      {"user function mapped over a graph",
       program({smpl(inc)}, DGMap{funRef("inc", incT), gvar("g"), ty(graphT())}),
       {"user function inc", "vertex or graph function", "the result of program prog"}},
      {"function used as a value",
       program({smpl(inc), vc("s", {defV("k", {}, var("inc", incT))}, lit(0))}, gvar("g")),
       {"user function inc", "used as a value", "definition of k in vertex computation s"}},
      {"call with too few arguments",
       program({smpl(add), vc("s", {}, call("add", {lit(1)}, incT))}, gvar("g")),
       {"user function add", "2 parameter", "1 argument", "vertex computation s"}},
      {"call of a function-valued parameter",
       program({smpl(app), vc("s", {}, call("app", {var("max", incT), lit(3)}, tInt()))}, gvar("g")),
       {"user function app", "parameter h", "vertex computation s"}},
      {"call of a function-valued local",
       program({smpl(app2), vc("s", {}, call("app2", {lit(3)}, tInt()))}, gvar("g")),
       {"user function app2", "local k", "vertex computation s"}},
      {"parameter as the vertex of a table access",
       program({smpl(at), vc("s", {}, call("at", {var("v", vt)}, tInt()))}, gvar("g")),
       {"user function at", "parameter w", "table access", "vertex computation s"}},
      {"argument mentioning the aggregation's vertex",
       program({smpl(inc), vc("s", {}, aggIn(incOf(access("prev", "u", {{"d", tInt()}}, typeSolid("R")))))},
               gvar("g")),
       {"user function inc", "aggregation", "variable u", "vertex computation s"}},
      {"argument mentioning the aggregation's edge",
       program({smpl(inc), vc("s", {}, aggIn(incOf(edge(tInt()))))}, gvar("g")),
       {"user function inc", "variable e"}},
  };
  for (const auto& c : cases) {
    const std::string message = inliningError(c.program);
    // Fatal, so a program that is wrongly accepted stops the loop and is reported by its
    // description. A missing fragment does not stop it, and the remaining cases still run.
    ASSERT_FALSE(message.empty()) << c.what;
    for (const std::string& m : c.mentions) EXPECT_NE(message.find(m), std::string::npos) << c.what << ": " << message;
  }
}

// Inlining unifies the function's type with the type at the call. Here the definition gives Int ->
// Int and the call Bool -> Int, so the heads Int and Bool clash. The whole text is compared,
// including the constraint list, which puts the definition's type on the left, and the final
// newline.
TEST(Inlining, MismatchedCallEndsWithTheUnifierMessage) {
  const DSmplDef inc = defF("inc", {{"p", tInt()}}, {}, plus(var("p", tInt()), lit(1)));
  const DProgramSpec in = program({smpl(inc), vc("s", {}, call("inc", {litB(true)}, tInt()))}, gvar("g"));
  EXPECT_EQ(inliningError(in),
            "not unifiable: head symbol conflict; DTypeTerm \"Int\" [] != DTypeTerm \"Bool\" []"
            "\nConstraints: \n(Int -> Int) == (Bool -> Int)\n");
}

}  // namespace
}  // namespace lumbra
