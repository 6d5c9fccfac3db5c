#pragma once
// The script whose answer "unsat" shows that a vertex need not resend an unchanged value:
// folding the same neighbour's message in again, in a later step, never changes the result.
#include <string>

#include "ast/tree.h"
#include "smt/step_functions.h"

namespace lumbra {

// `defs` are the program's top-level definitions. Throws ScriptUnsupported when the step
// function uses something the script cannot express.
std::string genCommElimSpec(const List<DGroundDef>& defs, const StepFunction& step);

// The solver function that folds a message into an aggregation's value.
std::string genAggr(const DAgg& agg);

}  // namespace lumbra
