#pragma once
// The vertex program between the normalized program and the target code: records, global
// constants and a flat list of numbered states with their statements and transitions.
// Every type follows the node model of the syntax tree (node.h): one struct per
// constructor with its fields in order, so the one-line constructor-syntax text (show()
// of ast/show.h, used by the "-i" dump) and structural equality are written once for all.
// Values are immutable; List and Box share unchanged parts, so copies are cheap.
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "ast/box.h"
#include "ast/list.h"
#include "ast/node.h"
#include "ast/show.h"
#include "ast/tree.h"

namespace lumbra {

// ---- Types ----

struct IRType;

// A primitive type: the written type with the default (empty) annotation throughout, which
// the IR treats as the unit annotation: it shows as "()" and never tells two types apart.
struct IRSimpleType {
  DType type;
  LUMBRA_NODE(IRSimpleType, type)
};
// A generic type of the target language; made by code generation only.
struct IRGenericsType {
  std::string name;
  List<IRType> args;
  LUMBRA_NODE(IRGenericsType, name, args)
};
// A user record by its name (no arguments), "Pair" (two) or "Tuple" (one per component).
struct IRUserType {
  std::string name;
  List<IRType> args;
  LUMBRA_NODE(IRUserType, name, args)
};
// The result type of a generated method; made by code generation only.
struct IRVoidType {
  LUMBRA_NODE0(IRVoidType)
};
struct IRType {
  LUMBRA_SUM(IRType, IRSimpleType, IRGenericsType, IRUserType, IRVoidType)
};

// "IRSimpleType (DTInt ())": the written type with every annotation shown as "()".
void showTo(std::string& out, const IRSimpleType& t, int prec);

// A variable, field or message/aggregator slot: its name and type.
using IRTypedName = std::pair<std::string, IRType>;
// A typed name with the number attached to a vertex field (its owner phase, or -1).
using IROwnedField = std::pair<IRTypedName, int64_t>;
// A state: (phase, subphase).
using IRState = std::pair<int64_t, int64_t>;

// ---- Records ----

// One user record type, fields in declaration order.
struct IRTypeDecl {
  std::string name;
  List<IRTypedName> fieldList;
  LUMBRA_NODE(IRTypeDecl, name, fieldList)
};

// The vertex value record.
struct IRVertexStruct {
  std::string name;           // "NData_" + program name
  std::string phaseField;     // "phase_" + program name
  std::string subphaseField;  // "subphase_" + program name
  List<IROwnedField> doubledFields;  // kept as a previous-step and a current-step copy
  List<IROwnedField> singleFields;   // kept once
  LUMBRA_NODE(IRVertexStruct, name, phaseField, subphaseField, doubledFields, singleFields)
};

// The edge value record.
struct IREdgeStruct {
  std::string name;
  List<IRTypedName> fieldList;
  LUMBRA_NODE(IREdgeStruct, name, fieldList)
};

// The message record.
struct IRMsgStruct {
  std::string name;
  List<IRTypedName> fieldList;
  LUMBRA_NODE(IRMsgStruct, name, fieldList)
};

// ---- Variables ----

// Which copy of a vertex field is meant.
struct IRPrev {
  LUMBRA_NODE0(IRPrev)
};
struct IRCurr {
  LUMBRA_NODE0(IRCurr)
};
struct IRNone {
  LUMBRA_NODE0(IRNone)
};
struct IRPrevCurr {
  LUMBRA_SUM(IRPrevCurr, IRPrev, IRCurr, IRNone)
};

// A local of the running state, or the flag "doagain".
struct IRVarLocal {
  IRTypedName var;
  LUMBRA_NODE(IRVarLocal, var)
};
// A field of the running vertex's value record in the given copy, then the record fields
// of the path (outermost first; empty: the whole field). "id" is the vertex identifier.
struct IRVarVertex {
  IRTypedName var;
  IRPrevCurr copy;
  List<IRTypedName> path;
  LUMBRA_NODE(IRVarVertex, var, copy, path)
};
// Inside a per-edge send loop: "e" the edge value, "vid" the vertex at the other end.
struct IRVarEdge {
  IRTypedName var;
  List<IRTypedName> path;
  LUMBRA_NODE(IRVarEdge, var, path)
};
// A local that receives the global aggregate of the aggregation variable of its name.
struct IRVarAggr {
  IRTypedName var;
  LUMBRA_NODE(IRVarAggr, var)
};
struct IRVar {
  LUMBRA_SUM(IRVar, IRVarLocal, IRVarVertex, IRVarEdge, IRVarAggr)
};

// ---- Operators and literals ----

// A named function; printed "IRFun" (the C++ name differs from the sum type's).
struct IRFunName {
  std::string name;
  LUMBRA_NODE_NAMED(IRFunName, "IRFun", name)
};
// An infix operator such as "==" or "&&".
struct IRBinOp {
  std::string op;
  LUMBRA_NODE(IRBinOp, op)
};
struct IRFun {
  LUMBRA_SUM(IRFun, IRFunName, IRBinOp)
};

struct IRCInt {
  int64_t value;
  LUMBRA_NODE(IRCInt, value)
};
struct IRCBool {
  bool value;
  LUMBRA_NODE(IRCBool, value)
};
// The literal as the syntax tree holds it, its double quotes included.
struct IRCString {
  std::string value;
  LUMBRA_NODE(IRCString, value)
};
struct IRCDouble {
  double value;
  LUMBRA_NODE(IRCDouble, value)
};
struct IRConst {
  LUMBRA_SUM(IRConst, IRCInt, IRCBool, IRCString, IRCDouble)
};

struct IRAggOp;
struct IRAggMin {
  LUMBRA_NODE0(IRAggMin)
};
struct IRAggMax {
  LUMBRA_NODE0(IRAggMax)
};
struct IRAggSum {
  LUMBRA_NODE0(IRAggSum)
};
struct IRAggProd {
  LUMBRA_NODE0(IRAggProd)
};
struct IRAggAnd {
  LUMBRA_NODE0(IRAggAnd)
};
struct IRAggOr {
  LUMBRA_NODE0(IRAggOr)
};
// "random": the constant is the result when no value arrives.
struct IRAggChoice {
  IRConst defaultValue;
  LUMBRA_NODE(IRAggChoice, defaultValue)
};
// Component-wise aggregation of a tuple.
struct IRTupledAgg {
  List<IRAggOp> ops;
  LUMBRA_NODE(IRTupledAgg, ops)
};
struct IRAggOp {
  LUMBRA_SUM(IRAggOp, IRAggMin, IRAggMax, IRAggSum, IRAggProd, IRAggAnd, IRAggOr, IRAggChoice,
             IRTupledAgg)
};

// The global aggregator record: one slot per global aggregation, with its operator.
struct IRAggStruct {
  std::string name;
  List<std::pair<IRTypedName, IRAggOp>> fieldList;
  LUMBRA_NODE(IRAggStruct, name, fieldList)
};

// ---- Expressions ----

struct IRExpr;
struct IRIf {
  Box<IRExpr> cond;
  Box<IRExpr> thenExpr;
  Box<IRExpr> elseExpr;
  LUMBRA_NODE(IRIf, cond, thenExpr, elseExpr)
};
struct IRFunAp {
  IRFun fun;
  List<IRExpr> args;
  LUMBRA_NODE(IRFunAp, fun, args)
};
struct IRVExp {
  IRVar var;
  LUMBRA_NODE(IRVExp, var)
};
// The field of that name of the message being received.
struct IRMVal {
  IRTypedName var;
  LUMBRA_NODE(IRMVal, var)
};
struct IRCExp {
  IRType type;
  IRConst value;
  LUMBRA_NODE(IRCExp, type, value)
};
// The global aggregate of that aggregation variable, as delivered for this superstep.
struct IRAggr {
  IRTypedName var;
  LUMBRA_NODE(IRAggr, var)
};
struct IRExpr {
  LUMBRA_SUM(IRExpr, IRIf, IRFunAp, IRVExp, IRMVal, IRCExp, IRAggr)
};

// ---- Statements ----

struct IRStatement;
struct IRBlock {
  List<IRTypedName> locals;
  List<IRStatement> statements;
  LUMBRA_NODE(IRBlock, locals, statements)
};

struct IRStatementLocal {
  IRVar target;
  IRExpr value;
  LUMBRA_NODE(IRStatementLocal, target, value)
};
// The target becomes the fold under the operator of the expression over all received messages.
struct IRStatementMsg {
  IRVar target;
  IRAggOp op;
  IRExpr folded;
  LUMBRA_NODE(IRStatementMsg, target, op, folded)
};
struct IRStatementReturn {
  IRExpr value;
  LUMBRA_NODE(IRStatementReturn, value)
};
struct IRStatementVTH {
  LUMBRA_NODE0(IRStatementVTH)
};
// Contribute the value to the aggregator slot of that name when every guard holds.
struct IRStatementAggr {
  IRTypedName var;
  IRExpr value;
  List<IRExpr> guards;
  LUMBRA_NODE(IRStatementAggr, var, value, guards)
};
// Send along every out-edge whose guards hold.
struct IRStatementSendN {
  IRTypedName var;
  IRExpr value;
  List<IRExpr> guards;
  LUMBRA_NODE(IRStatementSendN, var, value, guards)
};
// Send along every reverse edge (the edges into the running vertex) whose guards hold.
struct IRStatementSendR {
  IRTypedName var;
  IRExpr value;
  List<IRExpr> guards;
  LUMBRA_NODE(IRStatementSendR, var, value, guards)
};
struct IRStatementIfThen {
  IRExpr cond;
  IRBlock block;
  LUMBRA_NODE(IRStatementIfThen, cond, block)
};
struct IRStatement {
  LUMBRA_SUM(IRStatement, IRStatementLocal, IRStatementMsg, IRStatementReturn, IRStatementVTH,
             IRStatementAggr, IRStatementSendN, IRStatementSendR, IRStatementIfThen)
};

// ---- Program ----

struct IRMethod {
  IRType result;
  std::string name;
  List<IRTypedName> params;
  IRBlock body;
  LUMBRA_NODE(IRMethod, result, name, params, body)
};

// A transition: (condition, target state, action).
using IRTransition = std::tuple<IRExpr, IRState, IRBlock>;

// One state.
struct IRPhaseComputeProcess {
  IRState state;
  bool voteToHalt;
  List<IRTypedName> locals;
  IRBlock body;
  List<IRTransition> transitions;  // tried in order after the body
  LUMBRA_NODE(IRPhaseComputeProcess, state, voteToHalt, locals, body, transitions)
};

// All states, phase by phase, each phase's in subphase order.
struct IRPhaseCompute {
  List<IRPhaseComputeProcess> processes;
  LUMBRA_NODE(IRPhaseCompute, processes)
};

// A global constant.
struct IRConstant {
  IRTypedName var;
  IRExpr value;
  LUMBRA_NODE(IRConstant, var, value)
};

// The whole program.
struct IRProg {
  std::string name;
  List<IRTypeDecl> typeDecls;
  IRVertexStruct vertexStruct;
  IREdgeStruct edgeStruct;
  IRMsgStruct msgStruct;
  IRAggStruct aggStruct;
  bool reverseSend;                     // some transition action sends along reverse edges
  List<std::string> multiSendNames;     // tagged 101, 102, ... by position
  std::tuple<bool, bool, bool> flags;   // (false, vote-to-halt of the last phase, combiner)
  List<IRConstant> constants;
  IRPhaseCompute compute;
  IRState start;
  List<IRMethod> methods;
  LUMBRA_NODE(IRProg, name, typeDecls, vertexStruct, edgeStruct, msgStruct, aggStruct,
              reverseSend, multiSendNames, flags, constants, compute, start, methods)
};

// The typed name of a global constant.
inline const IRTypedName& getIRConstantVar(const IRConstant& c) { return c.var; }

// The simple types the translation builds, with the unit annotation.
IRType irIntType();
IRType irBoolType();
IRType irDoubleType();
IRType irStringType();
// The written type with every annotation replaced by the unit (default) annotation.
IRType irSimpleType(const DType& type);

}  // namespace lumbra
