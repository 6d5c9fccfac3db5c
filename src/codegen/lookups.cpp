/*
 * Answers small questions about declarations and statements by linear search or by testing which
 * alternative a variant holds. The functions only read their arguments, and absence is reported by
 * a value instead of an error, so callers must know which value means "not found".
 */
#include "codegen/lookups.h"

#include <variant>

namespace lumbra {

std::string sClassMemberPC(const std::string& object, const std::string& n,
                           const IRPrevCurr& pc) {
  if (pc.is<IRPrev>()) return sClassMember(object, n + "_prev");
  if (pc.is<IRCurr>()) return sClassMember(object, n + "_curr");
  return object + "." + n;
}

std::string sAggInVertexMember(const PregelGenerator& gen, const std::string& object,
                               const std::string& f) {
  return gen.fEmbedStruct() ? object + "." + sAggInVertex + "_" + f
                            : object + "." + sAggInVertex + "." + f;
}

IRTypedName sConcatName(const std::string& prefix, const IRTypedName& var) {
  return {prefix + "_" + var.first, var.second};
}

IRType simpleUserType(const std::string& name) { return IRUserType{name, {}}; }

// The first match wins, and a real tag must differ from 0 to be told from a missing name.
int64_t lookupTagNo(const std::string& name,
                    const std::vector<std::pair<std::string, int64_t>>& tags) {
  for (const auto& [n, tag] : tags)
    if (n == name) return tag;
  return 0;
}

std::string getNeedAgg(const std::string& name,
                       const std::vector<std::pair<IRTypedName, IRAggOp>>& entries) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].first.first == name) return std::to_string(i + 1);
  return std::to_string(entries.size() + 1);
}

bool useAgg(const IRAggStruct& agg) { return !agg.fieldList.empty(); }

bool needAggClass(const PregelGenerator& gen, const IRAggStruct& agg) {
  return gen.fAggClass() && useAgg(agg);
}

bool choiceUsedStatement(const IRStatement& s) {
  const auto* m = s.tryAs<IRStatementMsg>();
  return m != nullptr && m->op.is<IRAggChoice>();
}

bool choiceUsed(const IRPhaseComputeProcess& process) {
  for (const IRStatement& s : process.body.statements)
    if (choiceUsedStatement(s)) return true;
  return false;
}

// The explicit reference return type avoids a copy that would dangle; the result lives as long as
// `var`.
const IRTypedName& varName(const IRVar& var) {
  return std::visit([](const auto& v) -> const IRTypedName& { return v.var; }, var.v);
}

// A vertex variable with a field path has the type of the path's last field, not that of its root.
IRType varType(const IRVar& var) {
  if (const auto* v = var.tryAs<IRVarVertex>(); v != nullptr && !v->path.empty())
    return v->path.back().second;
  return varName(var).second;
}

}  // namespace lumbra
