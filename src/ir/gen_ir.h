#pragma once
// The translation of a normalized program into its vertex program.
#include <vector>

#include "ir/flags.h"
#include "ir/ir.h"
#include "normalize/normalized.h"

namespace lumbra {

// Builds the IR of one program from the optimisation flags, the program's solver results
// (empty without the solver checks) and its normalized form.
IRProg genIR(const GenIRFlags& flags, const std::vector<SolverResult>& results,
             const DNormalized& prog);

}  // namespace lumbra
