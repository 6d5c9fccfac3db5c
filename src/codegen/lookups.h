#pragma once
// Names of the running vertex's members and small lookups on a program's declarations that
// the printers share.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "codegen/generator.h"
#include "codegen/lines.h"
#include "ir/ir.h"

namespace lumbra {

// o.n, o.n_prev or o.n_curr for the only, previous or current copy.
std::string sClassMemberPC(const std::string& object, const std::string& n, const IRPrevCurr& pc);
// The member of the vertex record holding the vertex's contribution to aggregator entry f.
std::string sAggInVertexMember(const PregelGenerator& gen, const std::string& object,
                               const std::string& f);
IRTypedName sConcatName(const std::string& prefix, const IRTypedName& var);
IRType simpleUserType(const std::string& name);

// The message tag of a send name; 0 for a name that shares no transition block.
int64_t lookupTagNo(const std::string& name,
                    const std::vector<std::pair<std::string, int64_t>>& tags);
// The 1-based position of an aggregator entry, as decimal text; length + 1 when absent.
std::string getNeedAgg(const std::string& name,
                       const std::vector<std::pair<IRTypedName, IRAggOp>>& entries);
bool useAgg(const IRAggStruct& agg);
bool needAggClass(const PregelGenerator& gen, const IRAggStruct& agg);
// Whether a state folds received messages by random choice (its body's top level only).
bool choiceUsedStatement(const IRStatement& s);
bool choiceUsed(const IRPhaseComputeProcess& process);
IRType varType(const IRVar& var);
// The typed name of any variable.
const IRTypedName& varName(const IRVar& var);

}  // namespace lumbra
