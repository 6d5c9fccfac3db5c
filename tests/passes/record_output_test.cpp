/*
 * Checks the rewriting of vertex function bodies into a record constructor whose arguments are
 * only variables or constants, with other field values moved into new locals. Most tests call the
 * single-computation entry point with a record list and a starting counter, and the last one runs
 * a whole program. Both return the rewritten tree with the next free number, and trees are
 * compared by their `show` text.
 */
#include "passes/record_output.h"

#include <gtest/gtest.h>

#include "ast/error.h"
#include "ast/show.h"
#include "typed_builders.h"

namespace lumbra {
namespace {

using namespace typed;

// data R = R {d :: Int, p :: Int}
DRecordSpec recordR() {
  // One annotation serves both the constructor and the record, so the type name and the
  // constructor name are the same `R`, as the `cons` builder also assumes.
  const Ann r = ty(typeSolid("R"));
  return DRecordSpec{DConstructor{"R", r},
                     {{DField{"d", ty(tInt())}, DTInt{""}}, {DField{"p", ty(tInt())}, DTInt{""}}},
                     r};
}

// Builds the bare vertex computation that the single-computation entry point takes, where the `vc`
// builder would wrap it as a ground definition.
DDefVertComp step(std::vector<DSmplDef> locals, DExpr body) {
  return DDefVertComp{funRef("s", typeSolid("VC")), std::move(locals), std::move(body), ty(typeSolid("VC"))};
}

// The conditional is pushed into the fields: each field gets its own `if` on the same condition
// `c`. From 1200 (0x4b0) the locals are `var_X4b0` for `d` and `var_X4b1` for `p`, and the counter
// ends at 1202. Field `p` keeps its `if` although both branches are `x`. The existing local `c`
// has to stay in front, since the new locals read it.
TEST(RecordOutput, ConditionalRecordBecomesOneLocalPerField) {
  const DExpr c = var("c", tBool()), x = var("x", tInt()), y = var("y", tInt());
  const DSmplDef old = defV("c", {}, litB(true));
  const DDefVertComp in = step({old}, iff(c, cons("R", {lit(1), x}), cons("R", {plus(y, lit(1)), x})));
  const auto [out, counter] = normalizeVertCompRecordOutputExpP({recordR()}, in, 1200);

  const DDefVertComp expected = step(
      {old, defV("var_X4b0", {}, iff(c, lit(1), plus(y, lit(1)))), defV("var_X4b1", {}, iff(c, x, x))},
      DConsAp{recordR().name, {var("var_X4b0", tInt()), var("var_X4b1", tInt())}, ty(typeSolid("R"))});
  EXPECT_EQ(show(out), show(expected));
  EXPECT_EQ(counter, 1202);
}

// A field that is already a variable or a constant stays in place and uses no number. The record
// list is empty in the second and fourth cases, which shows that a constructor application and a
// Null value work without a declared record.
TEST(RecordOutput, BodiesThatNeedFewOrNoNewLocals) {
  const DExpr x = var("x", tInt());
  const DExpr prevV = access("prev", "v", {}, typeSolid("R"));
  // The expected access for one field: the same table and vertex, with the field name added to the
  // path and the type of the field.
  const auto field = [&](const char* f) { return access("prev", "v", {{f, tInt()}}, typeSolid("R")); };
  const DExpr nullVar = var("n", typeNull());
  const struct {
    const char* what;
    std::vector<DRecordSpec> records;
    DExpr body;
    std::vector<DSmplDef> newLocals;
    DExpr newBody;
  } cases[] = {
      {"constructor over variables and constants", {recordR()}, cons("R", {x, lit(3)}), {},
       cons("R", {x, lit(3)})},
      {"constructor application is not looked up", {}, cons("R", {plus(x, lit(1)), lit(3)}),
       {defV("var_X10", {}, plus(x, lit(1)))}, cons("R", {var("var_X10", tInt()), lit(3)})},
      {"record access is split into field accesses", {recordR()}, prevV,
       {defV("var_X10", {}, field("d")), defV("var_X11", {}, field("p"))},
       cons("R", {var("var_X10", tInt()), var("var_X11", tInt())})},
      {"a value of type Null", {}, nullVar, {}, DConsAp{nullRecordSpec().name, {}, getData(nullVar)}},
  };
  for (const auto& c : cases) {
    const auto [out, counter] = normalizeVertCompRecordOutputExpP(c.records, step({}, c.body), 16);
    EXPECT_EQ(show(out), show(step(c.newLocals, c.newBody))) << c.what;
    // One number is drawn for each new local and none for fields left in place. Starting from 16
    // makes the first name `var_X10`.
    EXPECT_EQ(counter, 16 + static_cast<int64_t>(c.newLocals.size())) << c.what;
  }
}

// The first three bodies fail because their type names no declared record. The others are typed
// `R`, which is declared, but have a shape that gives no field values: a tuple, a conditional with
// a constant in one branch, and a plain variable.
TEST(RecordOutput, BodiesThatCannotBeSplit) {
  const struct {
    DExpr body;
    const char* message;
  } cases[] = {
      {plus(var("x", tInt()), lit(1)), "unknown record type: Int"},
      {var("r", typeSolid("Q")), "unknown record type: Q"},
      // bot applied to arguments leaves the type open.
      {var("r", typeVar("t15")), "unknown record type: t15"},
      {DTuple{{lit(1), lit(2)}, ty(typeSolid("R"))}, "something wrong!"},
      {iff(litB(true), cons("R", {lit(1), lit(2)}), DCExp{DCInt{0, ty(typeSolid("R"))}, ty(typeSolid("R"))}),
       "something wrong!"},
      {var("r", typeSolid("R")), "not supported yet"},
  };
  for (const auto& c : cases) {
    try {
      normalizeVertCompRecordOutputExpP({recordR()}, step({}, c.body), 0);
      // Without this, a body that is accepted by mistake would pass unnoticed, since the
      // comparison only runs in the handler.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Every vertex computation and initialisation of the program is rewritten, drawing names in
// ground-definition order; other definitions stay as they are.
TEST(RecordOutput, WholeProgram) {
  const DExpr x = var("x", tInt());
  // Its body is a compound expression like the ones moved out elsewhere, but it is not a vertex
  // function, so it stays whole and uses no number.
  const DGroundDef other = smpl(defV("k", {}, plus(x, lit(1))));
  const DProgramSpec in = program({vi("i", {}, cons("R", {plus(x, lit(1)), lit(0)})), other,
                                   vc("s", {}, cons("R", {x, plus(x, lit(2))}))},
                                  gvar("g"), {recordR()});
  // `i` comes first and takes 0x400 for its field `d`; `s` takes 0x401 for its field `p`. The
  // counter runs on from one definition to the next, which keeps the names distinct across the
  // program.
  const auto [out, counter] = normalizeVertCompRecordOutputExp(in, 0x400);
  const DProgramSpec expected = program(
      {vi("i", {defV("var_X400", {}, plus(x, lit(1)))}, cons("R", {var("var_X400", tInt()), lit(0)})), other,
       vc("s", {defV("var_X401", {}, plus(x, lit(2)))}, cons("R", {x, var("var_X401", tInt())}))},
      gvar("g"), {recordR()});
  EXPECT_EQ(show(out), show(expected));
  EXPECT_EQ(counter, 0x402);
}

}  // namespace
}  // namespace lumbra
