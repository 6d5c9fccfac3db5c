#pragma once
// The script whose answer "unsat" shows that a vertex may vote to halt: when no message
// arrives (every aggregation yields its unit), the step leaves the vertex value unchanged.
#include <string>

#include "ast/tree.h"
#include "smt/step_functions.h"

namespace lumbra {

// `defs` are the program's top-level definitions. Throws ScriptUnsupported when the step
// function uses something the script cannot express.
std::string genInactivateSpec(const List<DGroundDef>& defs, const StepFunction& step);

// The value of an aggregation over nothing.
std::string toUnit(const DAgg& agg);

}  // namespace lumbra
