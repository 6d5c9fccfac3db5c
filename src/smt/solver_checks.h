#pragma once
// Putting step functions to the solver: one check per step function, one progress line per
// check on standard output. Only the answer "unsat\n" with exit status 0 proves a check;
// every other outcome leaves the optimization off.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ast/options.h"
#include "ast/tree.h"
#include "ir/flags.h"
#include "smt/step_functions.h"

namespace lumbra {

// One kind of check: its script, and why the script's "unsat" would prove nothing for a
// step function, if that is so.
struct ScriptGenerator {
  std::function<std::string(const List<DGroundDef>&, const StepFunction&)> script;
  std::function<std::optional<std::string>(const List<DGroundDef>&, const StepFunction&)> unsound;
};

const ScriptGenerator& commElimGenerator();  // the check "elimCommOpt"
const ScriptGenerator& voteHaltGenerator();  // the check "voteToHaltOpt"

using StepPredicate = std::function<bool(const StepFunction&)>;
using PhaseResult = std::vector<std::pair<StepFunction, bool>>;

// One check of one step function. Prints the script first with -printsmt, then the progress
// line; a check that is not proved for another reason than "sat" or the time limit writes
// one warning on standard error. Throws UserError when the solver cannot be started.
bool invokeSMT(const std::string& label, const Option& options, const ScriptGenerator& generator,
               const List<DGroundDef>& defs, const StepFunction& step);

// The check on each step function of the program that satisfies `applies`, in order; the
// others are not proved and print nothing.
PhaseResult applySMTOpt(const std::string& label, const Option& options,
                        const StepPredicate& applies, const ScriptGenerator& generator,
                        const std::vector<StepFunction>& steps, const DProgramSpec& program);

// Every step function paired with "not proved": the result of a phase that was not asked for.
PhaseResult notProved(const std::vector<StepFunction>& steps);

// The solver results of a program: position by position, the step's name, communication
// elimination proved, and both proved; as long as the shorter of the two.
std::vector<SolverResult> solverResults(const PhaseResult& commElim, const PhaseResult& voteHalt);

}  // namespace lumbra
