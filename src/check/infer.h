#pragma once
// Type inference, one rule per node type: each checks its children, draws fresh type
// variables, records equations and returns the node annotated with (type, previous annotation).
#include <string>
#include <utility>
#include <vector>

#include "ast/tree.h"
#include "check/type_state.h"

namespace lumbra {

DProgramSpec typeCheck(TypeState& st, const DProgramSpec& n);
DProg typeCheck(TypeState& st, const DProg& n);
DGroundDef typeCheck(TypeState& st, const DGroundDef& n);
DDefVertComp typeCheck(TypeState& st, const DDefVertComp& n);
DDefVertInit typeCheck(TypeState& st, const DDefVertInit& n);
DDefGraphFun typeCheck(TypeState& st, const DDefGraphFun& n);
DDefGraphVar typeCheck(TypeState& st, const DDefGraphVar& n);
DSmplDef typeCheck(TypeState& st, const DSmplDef& n);
DGraphExpr typeCheck(TypeState& st, const DGraphExpr& n);
DTermination typeCheck(TypeState& st, const DTermination& n);
DAgg typeCheck(TypeState& st, const DAgg& n);
DExpr typeCheck(TypeState& st, const DExpr& n);
DGen typeCheck(TypeState& st, const DGen& n);
DEdge typeCheck(TypeState& st, const DEdge& n);
DField typeCheck(TypeState& st, const DField& n);
DTableExpr typeCheck(TypeState& st, const DTableExpr& n);
DFun typeCheck(TypeState& st, const DFun& n);
DVar typeCheck(TypeState& st, const DVar& n);
DRecordSpec typeCheck(TypeState& st, const DRecordSpec& n);
DType typeCheck(TypeState& st, const DType& n);
DConstructor typeCheck(TypeState& st, const DConstructor& n);
DConst typeCheck(TypeState& st, const DConst& n);

// The type part of a checked node's annotation.
const DTypeTerm& getTypeP(const Ann& ann);

// The names a checked definition binds, with their types.
TypeBindList getNamesWithType(const DSmplDef& def);
TypeBindList getNamesWithTypeP(const DGroundDef& def);
TypeBindList getNamesWithTypePP(const DDefGraphVar& def);

// A written type as a type term, without the checker state.
DTypeTerm typingTypeExpression(const DType& t);

}  // namespace lumbra
