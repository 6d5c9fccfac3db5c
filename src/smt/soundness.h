#pragma once
// Step functions for which a script's "unsat" would be no proof: the script models something
// differently from the generated program, so the optimization could change the answer.
// Each returns why, or nothing when the script's answer can be trusted.
#include <optional>
#include <string>

#include "ast/tree.h"
#include "smt/step_functions.h"

namespace lumbra {

std::optional<std::string> unsoundCommElim(const List<DGroundDef>& defs, const StepFunction& step);
std::optional<std::string> unsoundVoteHalt(const List<DGroundDef>& defs, const StepFunction& step);

}  // namespace lumbra
