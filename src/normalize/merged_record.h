#pragma once
// Names in the merged vertex record that every phase reads and writes, and the vertex types
// of the graph variables met so far.
#include <string>
#include <utility>
#include <vector>

#include "ast/types.h"

namespace lumbra {

inline std::string newDataTypeName(const std::string& prog) { return "NData_" + prog; }
inline DTypeTerm newDataType(const std::string& prog) { return typeSolid(newDataTypeName(prog)); }
// The id of the phase a vertex is in.
inline std::string fieldPhase(const std::string& prog) { return "phase_" + prog; }
// Supersteps spent in the current phase.
inline std::string fieldStep(const std::string& prog) { return "step_" + prog; }
// The own step counter of an iteration phase.
inline std::string mkStep(const std::string& phase) { return "step_" + phase; }
// The (ended, value) pair of a phase.
inline std::string mkField(const std::string& phase) { return "data_" + phase; }

// (graph variable, vertex type) pairs, searched from the front.
using TypeList = std::vector<std::pair<std::string, DTypeTerm>>;

// The first type paired with the name; a missing name ends the run.
const DTypeTerm& lookupType(const std::string& name, const TypeList& types);

}  // namespace lumbra
