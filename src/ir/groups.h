#pragma once
// How a vertex computation is cut into superstep groups, and which variables each group
// declares, reloads from the vertex record, and which the record keeps between supersteps.
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ast/tree.h"
#include "ir/ir.h"
#include "ir/phases.h"

namespace lumbra {

using DefTest = std::function<bool(const DSmplDef&)>;

// Each definition that passes the test opens a new group; the run before the first one is
// the first group, empty when the first definition passes.
std::vector<Group> splitBeforeEach(const DefTest& test, const std::vector<DSmplDef>& defs);

// An aggregation whose aggregated expression reads the current-values table directly.
bool hasAggCurrExp(const DExpr& e);
bool hasAggCurr(const DSmplDef& d);
bool hasAggExp(const DExpr& e);
bool hasAgg(const DSmplDef& d);
// An aggregation over all vertices made for a termination test.
bool hasAggTermGExp(const DExpr& e);
bool hasAggTermG(const DSmplDef& d);

// The first group runs up to the first aggregation, the rest is cut before every
// current-values aggregation; always at least one group.
Part processFInit(const DDefVertComp& comp);
// Cut before every current-values aggregation; a computation without local definitions gets
// one empty group, so that every judge and step has a state.
Part processFJudge(const DDefVertComp& comp);
Part processFStep(const DDefVertComp& comp);

// The variables the group's definitions declare, in order, repeats kept.
std::vector<IRTypedName> extractLocalVars(const Group& group);
std::vector<IRTypedName> findDefVar(const DSmplDef& d);
std::vector<IRTypedName> findUsedVar(const DSmplDef& d);
// The variables an expression reads, left to right, repeats kept, appended to out.
void usedVarsOfExpr(const DExpr& e, std::vector<IRTypedName>& out);

// The variables the group reads but neither defines nor finds among the constants, each
// once, with the statements that reload them from the vertex record. `alsoUsed` is an
// expression the group evaluates besides its definitions (a last judge group's condition).
std::pair<std::vector<IRTypedName>, std::vector<IRStatement>> getRecoverDefs(
    const Group& group, const std::vector<IRConstant>& constants,
    const DExpr* alsoUsed = nullptr);

// The same with the constants given by their keys (typedNameKey).
std::pair<std::vector<IRTypedName>, std::vector<IRStatement>> getRecoverDefs(
    const Group& group, const std::unordered_set<std::string>& constantKeys,
    const DExpr* alsoUsed = nullptr);
std::unordered_set<std::string> constantKeysOf(const std::vector<IRConstant>& constants);

// Every reloaded variable of every group of every phase, each once: the fields the vertex
// record keeps between supersteps.
std::vector<IRTypedName> findInterstepVars(const std::vector<IRConstant>& constants,
                                           const std::vector<NDPhase>& phases);

}  // namespace lumbra
