/*
 * Cuts the definitions of a vertex computation into groups and works out which variables each
 * group has to reload. The cutters walk the definitions in order and open a new group at certain
 * aggregations. The reload analysis collects the variables a group reads, then drops those it
 * defines and the global constants. The same analysis feeds both the load statements of a group
 * and the list of fields kept between supersteps, so the two agree as long as they receive the
 * same groups, constants and extra expression.
 */
#include "ir/groups.h"

#include <unordered_set>

#include "ast/access.h"
#include "ast/error.h"
#include "ir/ir_types.h"

namespace lumbra {

namespace {

// The body of a definition of the normalized shape: a variable without local definitions.
const DExpr& plainBody(const DSmplDef& d, const char* test) {
  const DDefVar* v = d.tryAs<DDefVar>();
  if (!v || !v->defs.empty())
    throw InternalError(std::string(test) + " of a definition that is no plain variable");
  return v->body;
}

// Keeps the first occurrence of each key, so the order of the result follows the input and not the
// hash set.
std::vector<IRTypedName> distinct(const std::vector<IRTypedName>& items) {
  std::vector<IRTypedName> out;
  std::unordered_set<std::string> seen;
  for (const IRTypedName& x : items)
    if (seen.insert(typedNameKey(x)).second) out.push_back(x);
  return out;
}

// Used minus defined minus constants, in used order, each once (the first three items of
// the reload computation).
std::vector<IRTypedName> reloaded(const Group& group,
                                  const std::unordered_set<std::string>& constantKeys,
                                  const DExpr* alsoUsed) {
  // Definitions are gathered over the whole group before anything is filtered. For a = x + y
  // followed by b = a + x, used is x, y, a, x and excluded is a, b; if y is a constant, only x
  // remains.
  std::vector<IRTypedName> used;
  std::unordered_set<std::string> excluded;
  for (const DSmplDef& d : group) {
    const std::vector<IRTypedName> u = findUsedVar(d);
    used.insert(used.end(), u.begin(), u.end());
    for (const IRTypedName& x : findDefVar(d)) excluded.insert(typedNameKey(x));
  }
  if (alsoUsed) usedVarsOfExpr(*alsoUsed, used);
  std::vector<IRTypedName> out;
  std::unordered_set<std::string> seen;
  for (const IRTypedName& x : used) {
    const std::string key = typedNameKey(x);
    if (!excluded.count(key) && !constantKeys.count(key) && seen.insert(key).second)
      out.push_back(x);
  }
  return out;
}

}  // namespace

std::unordered_set<std::string> constantKeysOf(const std::vector<IRConstant>& constants) {
  std::unordered_set<std::string> keys;
  for (const IRConstant& c : constants) keys.insert(typedNameKey(getIRConstantVar(c)));
  return keys;
}

// With A and B passing the test, p, A, q, B becomes [p], [A, q], [B], while A, q becomes [], [A,
// q]. No definitions give no groups at all, so callers that need one must add it.
std::vector<Group> splitBeforeEach(const DefTest& test, const std::vector<DSmplDef>& defs) {
  std::vector<Group> groups;
  if (defs.empty()) return groups;
  groups.emplace_back();
  for (const DSmplDef& d : defs) {
    if (test(d)) groups.emplace_back();
    groups.back().push_back(d);
  }
  return groups;
}

// Only a field access directly under the aggregation counts; one nested inside a larger
// expression, such as a function application, gives false.
bool hasAggCurrExp(const DExpr& e) {
  const DAggr* a = e.tryAs<DAggr>();
  if (!a) return false;
  const DFieldAcc* f = a->body->tryAs<DFieldAcc>();
  return f && f->table.is<DCurr>();
}
bool hasAggCurr(const DSmplDef& d) { return hasAggCurrExp(plainBody(d, "hasAggCurr")); }

bool hasAggExp(const DExpr& e) { return e.is<DAggr>(); }
bool hasAgg(const DSmplDef& d) { return hasAggExp(plainBody(d, "hasAgg")); }

bool hasAggTermGExp(const DExpr& e) {
  const DAggr* a = e.tryAs<DAggr>();
  return a && a->gen.is<DGenTermG>();
}
// Unlike hasAgg and hasAggCurr, this answers false for a definition that is no plain variable
// instead of throwing.
bool hasAggTermG(const DSmplDef& d) {
  const DDefVar* v = d.tryAs<DDefVar>();
  return v && v->defs.empty() && hasAggTermGExp(v->body);
}

// For a, G, b, C, d, where G aggregates without reading current values and C reads them, firstAgg
// is 1 and the groups are [a], [G, b], [C, d]. If the first aggregation is itself a current-values
// one, the split contributes its own empty leading group: a, C gives [a], [], [C]. Without
// aggregations the split returns nothing and the single group holds all definitions.
Part processFInit(const DDefVertComp& comp) {
  const std::vector<DSmplDef>& defs = comp.defs;
  size_t firstAgg = 0;
  while (firstAgg < defs.size() && !hasAgg(defs[firstAgg])) ++firstAgg;
  std::vector<Group> groups{Group(defs.begin(), defs.begin() + firstAgg)};
  for (Group& g : splitBeforeEach(hasAggCurr, Group(defs.begin() + firstAgg, defs.end())))
    groups.push_back(std::move(g));
  return Part{comp.body, std::move(groups)};
}

Part processFJudge(const DDefVertComp& comp) {
  std::vector<Group> groups = splitBeforeEach(hasAggCurr, comp.defs);
  if (groups.empty()) groups.emplace_back();
  return Part{comp.body, std::move(groups)};
}

Part processFStep(const DDefVertComp& comp) { return processFJudge(comp); }

// Functions, tuples and variables with local definitions are skipped silently here, whereas
// findDefVar throws on the first two and descends into the third.
std::vector<IRTypedName> extractLocalVars(const Group& group) {
  std::vector<IRTypedName> out;
  for (const DSmplDef& d : group)
    if (const DDefVar* v = d.tryAs<DDefVar>(); v && v->defs.empty()) out.push_back(convVar(v->name));
  return out;
}

// Names of nested local definitions count as defined too, which keeps them out of the reload set.
std::vector<IRTypedName> findDefVar(const DSmplDef& d) {
  if (d.is<DDefFun>()) throw InternalError("\n DDefFun unsupported in findDefVar");
  if (d.is<DDefTuple>()) throw InternalError("\n DDefTuple unsupported in find DefVar");
  const DDefVar& v = d.as<DDefVar>();
  std::vector<IRTypedName> out{convVar(v.name)};
  for (const DSmplDef& local : v.defs) {
    const std::vector<IRTypedName> inner = findDefVar(local);
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

// Expression kinds without a branch here add nothing, among them a direct field access. For an
// aggregation only the body and conditions are searched, not its generator.
void usedVarsOfExpr(const DExpr& e, std::vector<IRTypedName>& out) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, DIf>) {
          usedVarsOfExpr(*x.cond, out);
          usedVarsOfExpr(*x.thenE, out);
          usedVarsOfExpr(*x.elseE, out);
        } else if constexpr (std::is_same_v<T, DTuple>) {
          for (const DExpr& a : x.items) usedVarsOfExpr(a, out);
        } else if constexpr (std::is_same_v<T, DFunAp>) {
          const DFunName* f = x.fun.template tryAs<DFunName>();
          if (f && f->name == "vid") return;  // its argument names a vertex
          for (const DExpr& a : x.args) usedVarsOfExpr(a, out);
        } else if constexpr (std::is_same_v<T, DConsAp>) {
          for (const DExpr& a : x.args) usedVarsOfExpr(a, out);
        } else if constexpr (std::is_same_v<T, DAggr>) {
          usedVarsOfExpr(*x.body, out);
          for (const DExpr& c : x.conds) usedVarsOfExpr(c, out);
        } else if constexpr (std::is_same_v<T, DCheckTerm>) {
          throw InternalError("a termination check in a vertex computation");
        } else if constexpr (std::is_same_v<T, DVExp>) {
          out.push_back(convVar(x.var));
        }
      },
      e.v);
}

std::vector<IRTypedName> findUsedVar(const DSmplDef& d) {
  if (d.is<DDefFun>()) throw InternalError("\n DDefFun unsupported in findUsedVar");
  if (d.is<DDefTuple>()) throw InternalError("\n DDefTuple unsupported in findUsedVar");
  const DDefVar& v = d.as<DDefVar>();
  std::vector<IRTypedName> out;
  usedVarsOfExpr(v.body, out);
  for (const DSmplDef& local : v.defs) {
    const std::vector<IRTypedName> inner = findUsedVar(local);
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

std::pair<std::vector<IRTypedName>, std::vector<IRStatement>> getRecoverDefs(
    const Group& group, const std::vector<IRConstant>& constants, const DExpr* alsoUsed) {
  return getRecoverDefs(group, constantKeysOf(constants), alsoUsed);
}

// Each load copies the vertex field of the same name and type into a local, with IRNone as the
// copy marker and an empty path for the whole field. The loads are built before vars is moved out.
std::pair<std::vector<IRTypedName>, std::vector<IRStatement>> getRecoverDefs(
    const Group& group, const std::unordered_set<std::string>& constantKeys,
    const DExpr* alsoUsed) {
  std::vector<IRTypedName> vars = reloaded(group, constantKeys, alsoUsed);
  std::vector<IRStatement> loads;
  loads.reserve(vars.size());
  for (const IRTypedName& x : vars)
    loads.push_back(IRStatementLocal{IRVarLocal{x}, IRVExp{IRVarVertex{x, IRNone{}, {}}}});
  return {std::move(vars), std::move(loads)};
}

std::vector<IRTypedName> findInterstepVars(const std::vector<IRConstant>& constants,
                                           const std::vector<NDPhase>& phases) {
  const std::unordered_set<std::string> constantKeys = constantKeysOf(constants);
  std::vector<IRTypedName> all;
  // Must pass the same extra expression as the caller of getRecoverDefs for that group; otherwise
  // a load could name a field that the vertex record doesn't keep.
  const auto visit = [&](const Part& part, bool isJudge) {
    for (size_t i = 0; i < part.groups.size(); ++i) {
      const bool last = i + 1 == part.groups.size();
      // A judge's condition is evaluated in its last group, which reloads what it reads.
      const DExpr* cond = isJudge && last ? &part.body : nullptr;
      const std::vector<IRTypedName> r = reloaded(part.groups[i], constantKeys, cond);
      all.insert(all.end(), r.begin(), r.end());
    }
  };
  for (const NDPhase& p : phases) {
    visit(p.init, false);
    if (p.judge) visit(*p.judge, true);
    if (p.step) visit(*p.step, false);
  }
  // Several groups may reload the same variable, and each field may appear in the record only
  // once.
  return distinct(all);
}

}  // namespace lumbra
