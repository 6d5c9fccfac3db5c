/*
 * Checks the pass that gives each definition one copy per type it is used at, starting from the
 * program's result and following references. Tests build a program, run it with the counter at
 * 0x400 and compare the `show` text of the output, or read the error through `instantiationError`.
 * A use at the definition's own type keeps the original name, while another type draws fresh
 * hexadecimal suffixes. Graph functions differ: each reference gets a new copy. In the expected
 * lists, later instances of a definition stand before earlier ones.
 */
#include "passes/type_instantiation.h"

#include <gtest/gtest.h>

#include "ast/error.h"
#include "ast/show.h"
#include "typed_builders.h"

namespace lumbra {
namespace {

using namespace typed;

// The types that the `vi` and `vc` builders give by default. References have to carry the same
// types, or the pass would see a use at a different type.
const DTypeTerm viT = typeSolid("VI");
const DTypeTerm vcT = typeSolid("VC");

// gmap i g
DGraphExpr mapI() { return DGMap{funRef("i", viT), gvar("g"), ty(graphT())}; }

// Returns the error text, or an empty string if the pass succeeds. Callers compare against a
// non-empty text, so an unexpected success fails them.
std::string instantiationError(const DProgramSpec& p) {
  try {
    runTypeInstantiation(p, 0x400);
  } catch (const UserError& e) {
    return e.what();
  }
  return "";
}

// n = bot is used at Int twice and at its own type once; "unused" is reached by nothing.
TEST(TypeInstantiation, OneInstancePerTypeAndUnreachedDefinitionsVanish) {
  // `bot` with an open type lets `n` be specialised to whatever type a use asks for.
  const DSmplDef n = defV("n", {}, var("bot", tv("t5")));
  const DProgramSpec in = program(
      {smpl(n), smpl(defV("unused", {}, lit(7))),
       vi("i", {}, tuple({var("n", tInt()), var("n", tInt())})), vc("s", {}, var("n", tv("t5")))},
      pregel("i", "s", DTermF{ty(graphT())}, gvar("g")));
  // The first Int use in `i` creates `n_X400`, and the second finds that instance and shares it.
  // The use in `s` has type `t5`, the type of `n` itself, so it keeps the name `n`. One number is
  // drawn in total.
  const auto [out, counter] = runTypeInstantiation(in, 0x400);

  const DProgramSpec expected = program(
      {smpl(n), smpl(defV("n_X400", {}, var("bot", tInt()))),
       vi("i", {}, tuple({var("n_X400", tInt()), var("n_X400", tInt())})), vc("s", {}, var("n", tv("t5")))},
      pregel("i", "s", DTermF{ty(graphT())}, gvar("g")));
  EXPECT_EQ(show(out), show(expected));
  EXPECT_EQ(counter, 0x401);
}

// Locals are instantiated like ground definitions and replace the old local list.
TEST(TypeInstantiation, LocalsBecomeTheirInstances) {
  const DSmplDef z = defV("z", {}, var("bot", tv("t2")));
  const DProgramSpec in = program(
      {vi("i", {z, defV("dead", {}, lit(1))}, tuple({var("z", tBool()), var("z", tInt())}))},
      mapI());
  // The Bool use is met first and gets 0x400, the Int use gets 0x401, and the newer instance is
  // listed first. `z` itself is not used at `t2`, so it disappears together with `dead`.
  const auto [out, counter] = runTypeInstantiation(in, 0x400);
  const DDefVertInit& i = out.prog.defs.at(0).as<DGDefVI>().def;
  EXPECT_EQ(show(i.defs), show(std::vector<DSmplDef>{defV("z_X401", {}, var("bot", tInt())),
                                                     defV("z_X400", {}, var("bot", tBool()))}));
  EXPECT_EQ(show(i.body), show(tuple({var("z_X400", tBool()), var("z_X401", tInt())})));
  EXPECT_EQ(counter, 0x402);
}

// A tuple definition is compared at the referenced component and copied as a whole.
TEST(TypeInstantiation, TupleDefinitionIsSpecialisedThroughOneComponent) {
  // Only the first component is open; the second is fixed to Int by the literal.
  const DSmplDef ab = defT({"a", "b"}, {}, tuple({var("bot", tv("t3")), lit(1)}));
  const DProgramSpec in = program({smpl(ab), vi("i", {}, tuple({var("b", tInt()), var("a", tBool())}))},
                                  mapI());
  // The use of `b` at Int matches the definition as it stands, so `ab` is kept. The use of `a` at
  // Bool compares Bool with `t3`, finds no match and copies the tuple. Both components get new
  // names, 0x400 and 0x401, because a copy that still defined `b` would clash with the kept one.
  const auto [out, counter] = runTypeInstantiation(in, 0x400);

  const DProgramSpec expected = program(
      {smpl(defT({"a_X400", "b_X401"}, {}, tuple({var("bot", tBool()), lit(1)}))), smpl(ab),
       vi("i", {}, tuple({var("b", tInt()), var("a_X400", tBool())}))},
      mapI());
  EXPECT_EQ(show(out), show(expected));
  EXPECT_EQ(counter, 0x402);
}

// h p = let x = gmap i p in x, iterated twice: two copies with fresh names for the function,
// its parameter and its graph variable; the original is not in the output.
TEST(TypeInstantiation, GraphFunctionIsCopiedAtEveryReference) {
  const DTypeTerm hT = fn({graphT(), graphT()});
  // The parameter is used inside `xdef` and the local is the result, so a copy that renamed only
  // the binders would show up as a mismatch.
  const auto gf = [&](const std::string& h, const std::string& p, const std::string& x) {
    const DDefGraphVar xdef{DVar{x, ty(graphT())}, DGMap{funRef("i", viT), gvar(p), ty(graphT())}, ty(graphT())};
    return DGroundDef(DGDefGF{DDefGraphFun{funRef(h, hT), DVar{p, ty(graphT())}, {xdef}, gvar(x), ty(hT)}, ty(hT)});
  };
  // The counts 2 and 3 tell the two iterations apart, so the expected program shows which copy
  // belongs to which.
  const auto iterate = [&](const std::string& h, int64_t n, DGraphExpr input) {
    return DGraphExpr(DGIter{funRef("i", viT), funRef(h, hT), iterT(lit(n)), std::move(input), ty(graphT())});
  };
  const auto y1 = [&](const std::string& h) {
    return DGroundDef(DGDefGV{DDefGraphVar{DVar{"y1", ty(graphT())}, iterate(h, 2, gvar("g")), ty(graphT())},
                              ty(graphT())});
  };
  const DGroundDef i = vi("i", {}, lit(0));
  // The result's own reference to `h` is handled before its input `y1`, so it takes 0x400 to 0x402
  // for function, parameter and local. `y1` then takes 0x403 to 0x405. Both references have the
  // same type, yet no copy is shared.
  const DProgramSpec in = program({i, gf("h", "p", "x"), y1("h")}, iterate("h", 3, gvar("y1")));
  const auto [out, counter] = runTypeInstantiation(in, 0x400);

  const DProgramSpec expected = program(
      {i, gf("h_X403", "p_X404", "x_X405"), gf("h_X400", "p_X401", "x_X402"), y1("h_X403")},
      iterate("h_X400", 3, gvar("y1")));
  EXPECT_EQ(show(out), show(expected));
  EXPECT_EQ(counter, 0x406);
}

TEST(TypeInstantiation, FailedUnificationOfACopy) {
  const DSmplDef n = defV("n", {}, lit(0));
  const DProgramSpec in = program({smpl(n), vi("i", {}, tuple({var("n", tInt()), var("n", tBool())}))},
                                  mapI());
  // The copy is renamed before it is unified, so the message shows `n_X400` although no such
  // definition is ever produced.
  const DGroundDef copy = smpl(defV("n_X400", {}, lit(0)));
  // The instances known when the second use fails: the Int use has already been recorded with the
  // unchanged definition. The message prints this list after `ins=`.
  const std::vector<std::pair<DTypeTerm, DGroundDef>> before{{tInt(), smpl(n)}};
  EXPECT_EQ(instantiationError(in),
            "not unifiable: head symbol conflict; DTypeTerm \"Int\" [] != DTypeTerm \"Bool\" []"
            "\nerror during unifying2 " + show(copy) + " and DTypeTerm \"Bool\" []"
            "\nv=\"n\"\na=DASTData {typeOf = DTypeTerm \"Bool\" [], depOf = []}"
            "\nins=" + show(before) + "\npos=-1");
}

TEST(TypeInstantiation, FailedUnificationOfAGraphFunctionCopy) {
  const DTypeTerm hT = fn({graphT(), graphT()});
  // Differs from `graphT()` only in its first argument, Bool where that has Int, so the clash lies
  // inside the graph type and not at its head.
  const DTypeTerm otherG = typeGraph({tBool(), typeNull()});
  const DTypeTerm otherT = fn({otherG, otherG});
  const DDefGraphFun h{funRef("h", hT), DVar{"p", ty(graphT())}, {}, gvar("p"), ty(hT)};
  const DProgramSpec in = program(
      {DGDefGF{h, ty(hT)}},
      DGIter{funRef("i", viT), funRef("h", otherT), DTermF{ty(otherG)}, gvar("g", otherG), ty(otherG)});
  // Function and parameter are both renamed before the types are compared, and the reference in
  // the body follows the parameter.
  const DGroundDef copy = DGDefGF{
      DDefGraphFun{funRef("h_X400", hT), DVar{"p_X401", ty(graphT())}, {}, gvar("p_X401"), ty(hT)}, ty(hT)};
  EXPECT_EQ(instantiationError(in),
            "not unifiable: head symbol conflict; DTypeTerm \"Int\" [] != DTypeTerm \"Bool\" []"
            "\nerror during unifying " + show(copy) + " and " + show(otherT) +
            "\nv=\"h\"\na=" + show(ty(otherT)));
}

TEST(TypeInstantiation, DefinitionWithLocalsCannotBeCopied) {
  // The Int use differs from `t1` and therefore needs a copy, but renaming does not handle a
  // simple definition that still has locals of its own. Such lists have to be flattened
  // beforehand. The locals of a vertex function are a different case and are accepted.
  const DSmplDef n = defV("n", {defV("z", {}, var("bot", tv("t1")))}, var("z", tv("t1")));
  const DProgramSpec in =
      program({smpl(n), vi("i", {}, var("n", tInt()))}, mapI());
  EXPECT_EQ(instantiationError(in), "something wrong in refreshNames : x = " + show(n));
}

// The termination conditions of a graph function are not renamed in its copies, so one that
// refers to the function's parameter would be left naming a graph nothing binds.
TEST(TypeInstantiation, RefusesGraphFunctionTerminationNamingItsParameter) {
  const DTypeTerm hT = fn({graphT(), graphT()});
  // Mentions only the parameter. A copy would bind `p_X401` or similar while the condition still
  // said `p`.
  const DExpr pred = bin("==", var("p", graphT()), var("p", graphT()), tBool());
  const DDefGraphFun h{funRef("h", hT), DVar{"p", ty(graphT())}, {},
                       pregel("i", "s", untilT(pred), gvar("p")), ty(hT)};
  const DProgramSpec in = program(
      {vi("i", {}, lit(0)), vc("s", {}, lit(0)), DGDefGF{h, ty(hT)}},
      DGIter{funRef("i", viT), funRef("h", hT), DTermF{ty(graphT())}, gvar("g"), ty(graphT())});
  // Checks fragments only: the message has to name the graph function and the variable, and the
  // rest of its wording is free.
  const std::string message = instantiationError(in);
  EXPECT_NE(message.find("graph function h"), std::string::npos) << message;
  EXPECT_NE(message.find("refers to p"), std::string::npos) << message;
}

}  // namespace
}  // namespace lumbra
