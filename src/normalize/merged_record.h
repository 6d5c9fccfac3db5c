#pragma once
// The names of the merged vertex record of a normalized program p: its type and constructor
// "NData_" + p, the fields "phase_" + p and "step_" + p, the data field "data_" + x of every
// phase x and the step field "step_" + x of every iteration phase x.
#include <string>

#include "ast/types.h"

namespace lumbra {

inline std::string newDataTypeName(const std::string& p) { return "NData_" + p; }
inline DTypeTerm newDataType(const std::string& p) { return typeSolid(newDataTypeName(p)); }
inline std::string fieldPhase(const std::string& p) { return "phase_" + p; }
inline std::string fieldStep(const std::string& p) { return "step_" + p; }
inline std::string mkStep(const std::string& x) { return "step_" + x; }
inline std::string mkField(const std::string& x) { return "data_" + x; }

}  // namespace lumbra
