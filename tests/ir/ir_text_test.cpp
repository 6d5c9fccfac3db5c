/*
 * Fixes the exact text that show gives IR values and the meaning of equality on them. Constructors
 * print as their name followed by their fields in order, with compound fields in parentheses,
 * lists in brackets and tuples in parentheses, and no space after a comma. Small values are
 * checked one by one against literal strings. One complete program, built afresh by smallProg on
 * each call, is then printed whole and also compared with a changed copy of itself. Any change to
 * a name, a field's position or the spacing shows up as a failing string.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ast/show.h"
#include "ir/ir.h"

namespace lumbra {
namespace {

// The type is stored beside the value and printed before it, so a helper has to keep the two in
// agreement.
IRExpr intConst(int64_t n) { return IRCExp{irIntType(), IRCInt{n}}; }
IRExpr boolConst(bool b) { return IRCExp{irBoolType(), IRCBool{b}}; }

TEST(IRText, SmallValues) {
  // A negative number is put in parentheses as a constructor's field, as in IRCInt (-1), but
  // stands bare inside a tuple, as in the owned field's -1. Annotations such as "x", "y" and "z"
  // print as (). The outer wrappers IRVar, IRExpr and IRType only select the sum type and leave no
  // trace in the text.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {show(intConst(-1)), "IRCExp (IRSimpleType (DTInt ())) (IRCInt (-1))"},
      {show(IRStatement(IRStatementIfThen{boolConst(true), IRBlock{{}, {IRStatementVTH{}}}})),
       "IRStatementIfThen (IRCExp (IRSimpleType (DTBool ())) (IRCBool True)) "
       "(IRBlock [] [IRStatementVTH])"},
      {show(IRVar(IRVarLocal{{"x", irIntType()}})), "IRVarLocal (\"x\",IRSimpleType (DTInt ()))"},
      {show(IROwnedField{{"f", irDoubleType()}, -1}), "((\"f\",IRSimpleType (DTDouble ())),-1)"},
      // A nullary constructor as a field stands bare.
      {show(IRVar(IRVarVertex{{"d", irIntType()}, IRCurr{}, {}})),
       "IRVarVertex (\"d\",IRSimpleType (DTInt ())) IRCurr []"},
      {show(IRType(IRVoidType{})), "IRVoidType"},
      {show(IRAggOp(IRAggMin{})), "IRAggMin"},
      {show(IRAggOp(IRAggChoice{IRCDouble{-0.5}})), "IRAggChoice (IRCDouble (-0.5))"},
      {show(IRAggOp(IRTupledAgg{{IRAggSum{}, IRAggOr{}}})), "IRTupledAgg [IRAggSum,IRAggOr]"},
      {show(IRFun(IRFunName{"vid"})), "IRFun \"vid\""},
      {show(IRExpr(IRFunAp{IRBinOp{"+"}, {intConst(1), IRMVal{{"m", irIntType()}}}})),
       "IRFunAp (IRBinOp \"+\") [IRCExp (IRSimpleType (DTInt ())) (IRCInt 1),"
       "IRMVal (\"m\",IRSimpleType (DTInt ()))]"},
      {show(IRExpr(IRIf{boolConst(false), intConst(2), IRExpr(IRAggr{{"a", irIntType()}})})),
       "IRIf (IRCExp (IRSimpleType (DTBool ())) (IRCBool False)) "
       "(IRCExp (IRSimpleType (DTInt ())) (IRCInt 2)) (IRAggr (\"a\",IRSimpleType (DTInt ())))"},
      // A string literal keeps its quotes, which the text form escapes.
      {show(IRConst(IRCString{"\"a\\b\""})), "IRCString \"\\\"a\\\\b\\\"\""},
      {show(IRTypeDecl{"", {}}), "IRTypeDecl \"\" []"},
      {show(IRType(IRUserType{"Pair", {irBoolType(), IRUserType{"R", {}}}})),
       "IRUserType \"Pair\" [IRSimpleType (DTBool ()),IRUserType \"R\" []]"},
      {show(irSimpleType(DTRecord{DConstructor{"R", "x"}, {DTString{"y"}}, "z"})),
       "IRSimpleType (DTRecord (DConstructor \"R\" ()) [DTString ()] ())"},
      {show(irSimpleType(DTTuple{{DTInt{""}, DTBool{""}}, ""})),
       "IRSimpleType (DTTuple [DTInt (),DTBool ()] ())"},
      {show(std::tuple<bool, bool, bool>{false, true, false}), "(False,True,False)"},
      {show(IRState{0, 0}), "(0,0)"},
  };
  // The texts are computed while the table is built, so a mismatch is reported with both strings,
  // which is enough to recognise the case.
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

// One state, (0,0), whose only transition goes to (-1,0), the target that leaves the program.
// Several lists are left empty so that the text shows both empty and filled ones.
IRProg smallProg() {
  // Used for the struct's field and for the write in the state's body, so both name the same typed
  // field.
  const IRTypedName data{"data_x", irIntType()};
  IRPhaseComputeProcess state{
      {0, 0},
      false,
      {},
      IRBlock{{}, {IRStatementLocal{IRVarVertex{data, IRCurr{}, {}}, intConst(-1)}}},
      {IRTransition{boolConst(true), IRState{-1, 0}, IRBlock{{}, {}}}}};
  // The members are given by position, so a change in the order of IRProg's fields has to be
  // repeated here and in the text WholeProgram expects.
  return IRProg{"p",
                {},
                IRVertexStruct{"NData_p", "phase_p", "subphase_p", {{data, 0}},
                               {{{"step_p", irIntType()}, -1}}},
                IREdgeStruct{"EdgeData_p", {{"e", irIntType()}}},
                IRMsgStruct{"MsgData", {}},
                IRAggStruct{"AggData", {}},
                false,
                {},
                {false, false, false},
                {},
                IRPhaseCompute{{state}},
                {0, 0},
                {}};
}

TEST(IRText, WholeProgram) {
  // Inside the transition's tuple the condition and the block stand without parentheses of their
  // own, whereas the state's body, a constructor's field, is wrapped as (IRBlock ...).
  EXPECT_EQ(show(smallProg()),
            "IRProg \"p\" [] (IRVertexStruct \"NData_p\" \"phase_p\" \"subphase_p\" "
            "[((\"data_x\",IRSimpleType (DTInt ())),0)] "
            "[((\"step_p\",IRSimpleType (DTInt ())),-1)]) "
            "(IREdgeStruct \"EdgeData_p\" [(\"e\",IRSimpleType (DTInt ()))]) "
            "(IRMsgStruct \"MsgData\" []) (IRAggStruct \"AggData\" []) False [] "
            "(False,False,False) [] "
            "(IRPhaseCompute [IRPhaseComputeProcess (0,0) False [] "
            "(IRBlock [] [IRStatementLocal (IRVarVertex (\"data_x\",IRSimpleType (DTInt ())) "
            "IRCurr []) (IRCExp (IRSimpleType (DTInt ())) (IRCInt (-1)))]) "
            "[(IRCExp (IRSimpleType (DTBool ())) (IRCBool True),(-1,0),IRBlock [] [])]]) "
            "(0,0) []");
}

TEST(IRText, StructuralEquality) {
  // Two calls give two separate objects, so this holds only if contents are compared.
  EXPECT_EQ(smallProg(), smallProg());
  IRProg other = smallProg();
  // A single differing flag, deep in an otherwise equal program, must be enough to make the two
  // unequal.
  other.flags = {false, true, false};
  EXPECT_NE(other, smallProg());
  // Typed names differ when only their types differ.
  EXPECT_NE(IRTypedName("x", irIntType()), IRTypedName("x", irDoubleType()));
  // The written type's annotation never tells simple types apart.
  EXPECT_EQ(irSimpleType(DTInt{"anything"}), irIntType());
  // A not-a-number constant is unequal to itself.
  const IRConst nan = IRCDouble{std::nan("")};
  // Both sides are the same object, so an equality that took a shortcut on identity would fail
  // here; the doubles themselves have to be compared.
  EXPECT_NE(nan, nan);
}

}  // namespace
}  // namespace lumbra
