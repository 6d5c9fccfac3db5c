#pragma once
// Expressions of the normalized program as IR expressions, the renaming that turns a
// receiver-side expression into the sender's, and the program's global constants.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ast/tree.h"
#include "ir/ir.h"
#include "ir/phases.h"

namespace lumbra {

// env is absent for global constants, which read no vertex table; target is the variable
// an aggregation stands for, absent where no aggregation may occur.
IRExpr convExpr(const MakePhaseBodyEnv* env, const std::optional<IRTypedName>& target,
                const DExpr& e);
IRFun convFun(const DFun& f);

using Renaming = std::vector<std::pair<std::string, std::string>>;
// Every variable and table variable renamed by the first pair whose old name it has, once.
DExpr substVertexVar(const Renaming& renaming, const DExpr& e);

// The constants and the methods (always none: the normalized program has no global
// function definitions) of the program's global definitions.
std::pair<std::vector<IRConstant>, std::vector<IRMethod>> convConstants(
    const std::vector<DSmplDef>& globalDefs);

}  // namespace lumbra
