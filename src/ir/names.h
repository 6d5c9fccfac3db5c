#pragma once
// The control fields the translation adds to the vertex record and to the generated
// computation, how their names are formed and recognised, and the small statements and
// expressions over them that the state builder repeats.
#include <string>

#include "ir/ir.h"

namespace lumbra {

// "phase_" + the program name: the vertex's current phase.
std::string phaseName(const std::string& progName);
// "subphase_" + the program name: the vertex's current subphase.
std::string subphName(const std::string& progName);
// "step_" + a program or phase name: a step counter.
std::string stepName(const std::string& name);
// "data_" + a phase name: the field that holds the phase's value.
std::string dataName(const std::string& phaseName);

bool isdataName(const std::string& fieldName);
bool isstepName(const std::string& fieldName);
// The phase name of a "data_" or "step_" field: the name without its first five characters.
std::string retrievePhaseName(const std::string& fieldName);

// The unchanged flag, a single field of the vertex record.
const std::string& notChgName();
IRTypedName notChgNameAndType();
IRVar irNotChg();
// The repeat flag, a local of the vertex computation; code generation declares a local of
// the same name, so the two texts must stay equal.
const std::string& doAgainName();
IRVar irDoAgain();

IRExpr alwaysTrue();
IRExpr alwaysFalse();

// prev copy := curr copy of the phase's doubled field "data_" + phase.
IRStatement makeCurr2PrevStatement(const IRVertexStruct& vertex, const std::string& phase);
IRStatement makeCurr2PrevStatement(const IRTypedName& doubledField);
// prev copy == curr copy of the phase's doubled field.
IRExpr makePrevEqEqCurrExp(const IRVertexStruct& vertex, const std::string& phase);
IRExpr makePrevEqEqCurrExp(const IRTypedName& doubledField);
// "step_" + name := 0.
IRStatement initializeStepVar(const std::string& name);
// "step_" + name := "step_" + name + 1.
IRStatement incrementStepVar(const std::string& name);

}  // namespace lumbra
