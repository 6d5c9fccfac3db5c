/*
 * Builds the names of the control and value fields from fixed prefixes, recognises them again, and
 * makes the IR fragments that read or write those fields. The overloads that take a vertex record
 * look up the typed field by phase name and pass it to the overloads that take a field, so both
 * forms yield the same IR. The prefixes are a contract: convVertexStruct sorts fields by the same
 * tests, so forming and recognising a name must change together.
 */
#include "ir/names.h"

#include "ast/error.h"

namespace lumbra {

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The typed name of the phase's doubled value field; only the doubled list is searched,
// since only iteration and fixpoint phases keep two copies.
const IRTypedName& doubledDataField(const IRVertexStruct& vertex, const std::string& phase) {
  const std::string name = dataName(phase);
  for (const IROwnedField& f : vertex.doubledFields)
    if (f.first.first == name) return f.first;
  // A map/zip phase ends up here, since convVertexStruct files its value field under the single
  // fields.
  throw InternalError("the vertex record has no doubled field " + name);
}

IRExpr copyOf(const IRTypedName& field, IRPrevCurr copy) {
  return IRVExp{IRVarVertex{field, std::move(copy), {}}};
}

// Reset and increment both get the counter from here, so they refer to the same field with the
// same type. IRNone fits because the field is single.
IRVar counter(const std::string& name) {
  return IRVarVertex{{stepName(name), irIntType()}, IRNone{}, {}};
}

}  // namespace

std::string phaseName(const std::string& progName) { return "phase_" + progName; }
std::string subphName(const std::string& progName) { return "subphase_" + progName; }
std::string stepName(const std::string& name) { return "step_" + name; }
std::string dataName(const std::string& phaseName) { return "data_" + phaseName; }

bool isdataName(const std::string& fieldName) { return startsWith(fieldName, "data_"); }
bool isstepName(const std::string& fieldName) { return startsWith(fieldName, "step_"); }

// Both accepted prefixes are five characters long, so one cut serves both: "data_p1" and "step_p1"
// each give "p1". Other names, such as "phase_p1", throw.
std::string retrievePhaseName(const std::string& fieldName) {
  if (isdataName(fieldName) || isstepName(fieldName)) return fieldName.substr(5);
  throw InternalError("\n cannot retrieve phase name from " + fieldName);
}

const std::string& notChgName() {
  // A function-local static lets callers hold the returned reference for as long as the program
  // runs.
  static const std::string name = "notchanged";
  return name;
}
IRTypedName notChgNameAndType() { return {notChgName(), irBoolType()}; }
IRVar irNotChg() { return IRVarVertex{notChgNameAndType(), IRNone{}, {}}; }

const std::string& doAgainName() {
  static const std::string name = "doagain";
  return name;
}
IRVar irDoAgain() { return IRVarLocal{{doAgainName(), irBoolType()}}; }

IRExpr alwaysTrue() { return IRCExp{irBoolType(), IRCBool{true}}; }
IRExpr alwaysFalse() { return IRCExp{irBoolType(), IRCBool{false}}; }

IRStatement makeCurr2PrevStatement(const IRVertexStruct& vertex, const std::string& phase) {
  return makeCurr2PrevStatement(doubledDataField(vertex, phase));
}

// The old previous value is lost once this statement runs, so a comparison by makePrevEqEqCurrExp
// that should notice a change has to come before it.
IRStatement makeCurr2PrevStatement(const IRTypedName& field) {
  return IRStatementLocal{IRVarVertex{field, IRPrev{}, {}}, copyOf(field, IRCurr{})};
}

IRExpr makePrevEqEqCurrExp(const IRVertexStruct& vertex, const std::string& phase) {
  return makePrevEqEqCurrExp(doubledDataField(vertex, phase));
}

IRExpr makePrevEqEqCurrExp(const IRTypedName& field) {
  return IRFunAp{IRBinOp{"=="}, {copyOf(field, IRPrev{}), copyOf(field, IRCurr{})}};
}

IRStatement initializeStepVar(const std::string& name) {
  return IRStatementLocal{counter(name), IRCExp{irIntType(), IRCInt{0}}};
}

IRStatement incrementStepVar(const std::string& name) {
  // The same variable is the target and the operand, so a counter reset to 0 reads 1 after the
  // first increment and 2 after the second.
  const IRVar v = counter(name);
  return IRStatementLocal{v, IRFunAp{IRBinOp{"+"}, {IRVExp{v}, IRCExp{irIntType(), IRCInt{1}}}}};
}

}  // namespace lumbra
