/*
 * Checks the prefixed control names and the IR statements built over control fields. Names are
 * compared directly, while statements are compared through their show text, so a change to that
 * printed form breaks these expectations too. The two tests share no state, and a name or field
 * that cannot be resolved is expected to raise InternalError.
 */
#include "ir/names.h"

#include <gtest/gtest.h>

#include "ast/error.h"
#include "ast/show.h"

namespace lumbra {
namespace {

TEST(ControlNames, FormedAndRecognised) {
  EXPECT_EQ(phaseName("sssp"), "phase_sssp");
  EXPECT_EQ(subphName("Sssp"), "subphase_Sssp");
  EXPECT_EQ(stepName("g_v_X427"), "step_g_v_X427");
  // One leading prefix is stripped: data_data_g gives data_g, and data_ gives an empty phase name
  // rather than a failure. Matching is case-sensitive and needs the underscore, so Data_g and
  // datag are rejected.
  const struct {
    const char* name;
    bool data, step;
    const char* phase;  // retrievePhaseName, or nullptr when it fails
  } cases[] = {
      {"data_g", true, false, "g"},
      {"step_g", false, true, "g"},
      {"data_", true, false, ""},
      {"step_", false, true, ""},
      {"data_data_g", true, false, "data_g"},
      {"Data_g", false, false, nullptr},
      {"datag", false, false, nullptr},
      {"phase_g", false, false, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isdataName(c.name), c.data) << c.name;
    EXPECT_EQ(isstepName(c.name), c.step) << c.name;
    // An empty expected name is still a non-null pointer, so data_ and step_ take the equality
    // branch.
    if (c.phase)
      EXPECT_EQ(retrievePhaseName(c.name), c.phase) << c.name;
    else
      EXPECT_THROW(retrievePhaseName(c.name), InternalError) << c.name;
  }
}

TEST(ControlNames, StatementsOverTheControlFields) {
  const IRType d = IRUserType{"D", {}};
  // data_a is in the first field list and data_m in the second; that placement decides which
  // lookup below succeeds.
  const IRVertexStruct vertex{"NData_p", "phase_p", "subphase_p",
                              {{{"data_a", d}, 0}},
                              {{{"data_m", d}, 1}, {{"step_p", irIntType()}, -1}}};
  const std::string prevA = "IRVExp (IRVarVertex (\"data_a\",IRUserType \"D\" []) IRPrev [])";
  const std::string currA = "IRVExp (IRVarVertex (\"data_a\",IRUserType \"D\" []) IRCurr [])";
  EXPECT_EQ(show(makeCurr2PrevStatement(vertex, "a")),
            "IRStatementLocal (IRVarVertex (\"data_a\",IRUserType \"D\" []) IRPrev []) (" + currA + ")");
  EXPECT_EQ(show(makePrevEqEqCurrExp(vertex, "a")),
            "IRFunAp (IRBinOp \"==\") [" + prevA + "," + currA + "]");
  // A map phase's single field is never found.
  EXPECT_THROW(makeCurr2PrevStatement(vertex, "m"), InternalError);
  EXPECT_THROW(makePrevEqEqCurrExp(vertex, "m"), InternalError);

  // The counter carries IRNone, unlike the data reads above, which are marked IRPrev or IRCurr.
  const std::string counter = "IRVarVertex (\"step_p\",IRSimpleType (DTInt ())) IRNone []";
  EXPECT_EQ(show(initializeStepVar("p")),
            "IRStatementLocal (" + counter + ") (IRCExp (IRSimpleType (DTInt ())) (IRCInt 0))");
  EXPECT_EQ(show(incrementStepVar("p")),
            "IRStatementLocal (" + counter + ") (IRFunAp (IRBinOp \"+\") [IRVExp (" + counter +
                "),IRCExp (IRSimpleType (DTInt ())) (IRCInt 1)])");
  EXPECT_EQ(show(irNotChg()), "IRVarVertex (\"notchanged\",IRSimpleType (DTBool ())) IRNone []");
  EXPECT_EQ(show(irDoAgain()), "IRVarLocal (\"doagain\",IRSimpleType (DTBool ()))");
}

}  // namespace
}  // namespace lumbra
