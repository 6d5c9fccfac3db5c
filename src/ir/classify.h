#pragma once
// The classification of the normalized program's phases and the two decisions per phase:
// communication elimination (the compiler's own idempotence test or the solver's verdict)
// and vote-to-halt; and the search for the type of the input vertex value.
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ast/tree.h"
#include "ir/flags.h"
#include "ir/ir.h"
#include "ir/phases.h"
#include "normalize/normalized.h"

namespace lumbra {

ClassifiedPhase processPhase2(const GenIRFlags& flags, const std::vector<int64_t>& iterIds,
                              const std::vector<SolverResult>& results, const NPhase& phase);

// What the classification of every phase of one program shares, indexed once so that
// classifying all phases stays linear.
struct ClassifyContext {
  GenIRFlags flags;
  std::unordered_set<int64_t> iterIds;
  const std::vector<SolverResult>* results = nullptr;
  std::unordered_map<std::string, size_t> firstResultByName;
};
ClassifyContext classifyContext(const GenIRFlags& flags, const std::vector<int64_t>& iterIds,
                                const std::vector<SolverResult>& results);
ClassifiedPhase classifyPhase(const ClassifyContext& context, const NPhase& phase);

// Whether the solver's result for the step function `resultName` speaks about the
// computation `compName`: the computation's name is the result's name followed by one or
// more renaming suffixes "_X" + lower-case hexadecimal digits.
bool solverResultMatches(const std::string& resultName, const std::string& compName);
// The first matching result, if any.
std::optional<SolverResult> findSolverResult(const std::vector<SolverResult>& results,
                                             const std::string& compName);
std::optional<SolverResult> findSolverResult(const ClassifyContext& context,
                                             const std::string& compName);

// Whether every field of the step's result is given by a variable defined by an
// idempotent aggregation (minimum, maximum, and, or), or by min, max, && or || of it.
bool idpJudge(const DDefVertComp& step);
bool idpJudge2(const DSmplDef& def, const std::vector<DSmplDef>& defs);
bool idpJudgeAgg(const std::string& op, const DAgg& agg);
// The name when it is one of "min", "max", "&&", "||", else the empty text.
std::string getIdpOp(const std::string& name);
std::optional<DSmplDef> getLetVal(const std::string& name, const std::vector<DSmplDef>& defs);

// The candidates for the value field ("val", type of the table) of every "val" read, in
// search order.
std::vector<IRTypedName> findDVal(const std::vector<NDPhase>& phases);

}  // namespace lumbra
