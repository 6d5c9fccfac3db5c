#include "check/type_state.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "ast/error.h"
#include "ast/show.h"

namespace lumbra {

namespace {

const TypeBinding* findBinding(const TypeState& st, const std::string& name) {
  return st.bindings.find(name);
}

// A table "prev" or "curr" gets a fresh neighbour vertex type at every use; its edge and
// result types stay those of the vertex computation being checked.
DTypeTerm tableRefresh(TypeState& st, const DTypeTerm& t) {
  const auto* fn = t.tryAs<DTypeCon>();
  const DTypeCon* vertex = nullptr;
  if (fn && fn->name == "->" && fn->params.size() == 2) vertex = fn->params[0].tryAs<DTypeCon>();
  if (!vertex || vertex->name != "Vertex" || vertex->params.size() != 2)
    throw InternalError("a table bound to the type " + prettyShow(t));
  const DTypeTerm fresh = getNewTypeName(st);
  return typeFunction({typeVertex({fresh, vertex->params[1]}), fn->params[1]});
}

// Every variable that no enclosing, unsolved definition owns gets a fresh one, in name order.
DTypeTerm refresh(TypeState& st, const DTypeTerm& t) {
  std::vector<std::string> vars = collectTypeVars(t);
  std::sort(vars.begin(), vars.end());
  vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
  std::vector<std::pair<std::string, DTypeTerm>> mapping;
  for (const std::string& v : removeSorted(st.rigid, vars)) mapping.emplace_back(v, getNewTypeName(st));
  return replaceVars(mapping, t);
}

void collectInto(const DTypeTerm& t, std::vector<std::string>& out) {
  if (const auto* v = t.tryAs<DTypeVar>()) {
    out.push_back(v->name);
    return;
  }
  for (const DTypeTerm& p : t.as<DTypeCon>().params) collectInto(p, out);
}

void pushScope(TypeState& st, const TypeBindList& binds, bool refreshable) {
  // The scope's first binding is seen first, so it goes in last.
  for (auto b = binds.rbegin(); b != binds.rend(); ++b)
    st.bindings.pushNewest(refreshable ? setRefreshable(*b) : setUnRefreshable(*b));
  st.scopeSizes.insert(st.scopeSizes.begin(), static_cast<int64_t>(binds.size()));
}

}  // namespace

void BindingStack::pushNewest(TypeBinding b) {
  const size_t pos = items_.size();
  byName_[b.name].push_back(pos);
  if (!b.refreshable) rigid_.push_back(pos);
  items_.push_back(std::move(b));
}

void BindingStack::popNewest() {
  const size_t pos = items_.size() - 1;
  auto it = byName_.find(items_.back().name);
  it->second.pop_back();
  if (it->second.empty()) byName_.erase(it);
  if (!rigid_.empty() && rigid_.back() == pos) rigid_.pop_back();
  items_.pop_back();
}

const TypeBinding* BindingStack::find(const std::string& name, size_t skip) const {
  if (skip >= items_.size()) return nullptr;
  const auto it = byName_.find(name);
  if (it == byName_.end()) return nullptr;
  const size_t limit = items_.size() - skip;  // positions below it are visible
  const auto& positions = it->second;
  const auto below = std::lower_bound(positions.begin(), positions.end(), limit);
  if (below == positions.begin()) return nullptr;
  return &items_[*std::prev(below)];
}

DTypeTerm checkDefined(TypeState& st, const std::string& name) {
  const TypeBinding* b = findBinding(st, name);
  if (!b) throw UserError("\nUndefined in typechecking:: no " + name + " in " + showTypeState(st));
  const TypeBinding found = *b;  // drawing fresh variables below must not see a moved binding
  if (isTable(name)) return tableRefresh(st, found.type);
  if (found.refreshable) return refresh(st, found.type);
  return found.type;
}

DTypeTerm getResultType(TypeState& st) { return checkDefined(st, resultTypeVarName); }

std::vector<DTypeTerm> lookupTypes(const TypeState& st, const std::vector<std::string>& names) {
  std::vector<DTypeTerm> out;
  for (const std::string& n : names) {
    const TypeBinding* b = findBinding(st, n);
    if (!b) throw UserError("not found: " + n);
    out.push_back(b->type);
  }
  return out;
}

std::vector<DTypeTerm> lookupTypesOutside(const TypeState& st, size_t inner,
                                          const std::vector<std::string>& names) {
  if (inner > st.scopeSizes.size()) throw InternalError("skipping more scopes than are open");
  size_t skip = 0;
  for (size_t i = 0; i < inner; ++i) skip += static_cast<size_t>(st.scopeSizes[i]);
  std::vector<DTypeTerm> out;
  for (const std::string& n : names) {
    const TypeBinding* b = st.bindings.find(n, skip);
    if (!b) throw UserError("not found: " + n);
    out.push_back(b->type);
  }
  return out;
}

DTypeTerm getNewTypeName(TypeState& st) {
  std::string name = "t";
  appendHex(name, st.counter);
  ++st.counter;
  return typeVar(std::move(name));
}

void addConstraint(TypeState& st, const DTypeTerm& a, const DTypeTerm& b) {
  st.constraints.push_back(Equation{a, b});
}

std::vector<Equation> getConstraints(TypeState& st) {
  std::vector<Equation> out = std::move(st.constraints);
  st.constraints.clear();
  std::reverse(out.begin(), out.end());
  return out;
}

std::vector<Equation> peepConstraints(const TypeState& st) {
  return std::vector<Equation>(st.constraints.rbegin(), st.constraints.rend());
}

void addTypeBinds(TypeState& st, const TypeBindList& binds) {
  pushScope(st, binds, false);
  st.rigid = rigidTypeVars(st.bindings);
}

void addTypeBindsRefreshable(TypeState& st, const TypeBindList& binds) { pushScope(st, binds, true); }

std::vector<DTypeTerm> addNames(TypeState& st, const std::vector<std::string>& names) {
  std::vector<DTypeTerm> types;
  for (size_t i = 0; i < names.size(); ++i) types.push_back(getNewTypeName(st));
  addNamesP(st, names, types);
  return types;
}

void addNamesP(TypeState& st, const std::vector<std::string>& names,
               const std::vector<DTypeTerm>& types) {
  if (names.size() != types.size()) throw InternalError("addNames' with unequal lists");
  TypeBindList binds;
  for (size_t i = 0; i < names.size(); ++i) binds.emplace_back(names[i], types[i]);
  addTypeBinds(st, binds);
}

void addResultType(TypeState& st, const DTypeTerm& t) { addTypeBinds(st, {{resultTypeVarName, t}}); }

TypeBindList popVarTypeBinds(TypeState& st) {
  if (st.scopeSizes.empty()) throw InternalError("closing a scope when none is open");
  const auto size = static_cast<size_t>(st.scopeSizes.front());
  if (size > st.bindings.size()) throw InternalError("a scope larger than the bindings");
  TypeBindList removed;
  auto b = st.bindings.begin();
  for (size_t i = 0; i < size; ++i, ++b) removed.emplace_back(b->name, b->type);
  closeScope(st);
  return removed;
}

void closeScope(TypeState& st) {
  if (st.scopeSizes.empty()) throw InternalError("closing a scope when none is open");
  const auto size = static_cast<size_t>(st.scopeSizes.front());
  if (size > st.bindings.size()) throw InternalError("a scope larger than the bindings");
  // Generalised bindings pin no variable down: closing a scope of them leaves the rigid ones.
  bool rigidRemoved = false;
  for (size_t i = 0; i < size; ++i) {
    rigidRemoved = rigidRemoved || !st.bindings.front().refreshable;
    st.bindings.popNewest();
  }
  st.scopeSizes.erase(st.scopeSizes.begin());
  if (rigidRemoved) st.rigid = rigidTypeVars(st.bindings);
}

const BindingStack& getVarTypeBinds(const TypeState& st) { return st.bindings; }

const std::vector<std::string>& getRigidTypeVars(const TypeState& st) { return st.rigid; }

void updateVarTypeBinds(TypeState& st, const Subst& s) {
  const SubstApplier applier(s);
  bool changed = false;
  st.bindings.forEachRigid([&](TypeBinding& b) {
    if (std::optional<DTypeTerm> t = applier.changed(b.type)) {
      b.type = std::move(*t);
      changed = true;
    }
  });
  if (changed) st.rigid = rigidTypeVars(st.bindings);
}

TypeBinding setRefreshable(const std::pair<std::string, DTypeTerm>& bind) {
  return TypeBinding{bind.first, bind.second, true};
}

TypeBinding setUnRefreshable(const std::pair<std::string, DTypeTerm>& bind) {
  return TypeBinding{bind.first, bind.second, false};
}

std::vector<std::string> collectTypeVars(const DTypeTerm& t) {
  std::vector<std::string> out;
  collectInto(t, out);
  return out;
}

std::vector<std::string> rigidTypeVars(const BindingStack& bindings) {
  std::vector<std::string> out;
  bindings.forEachRigid([&](const TypeBinding& b) { collectInto(b.type, out); });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<std::string> removeSorted(const std::vector<std::string>& xs,
                                      const std::vector<std::string>& ys) {
  std::vector<std::string> out;
  std::set_difference(ys.begin(), ys.end(), xs.begin(), xs.end(), std::back_inserter(out));
  return out;
}

DTypeTerm replaceVars(const std::vector<std::pair<std::string, DTypeTerm>>& mapping,
                      const DTypeTerm& t) {
  if (const auto* v = t.tryAs<DTypeVar>()) {
    for (const auto& [old, fresh] : mapping)
      if (old == v->name) return fresh;
    return t;
  }
  const DTypeCon& c = t.as<DTypeCon>();
  std::vector<DTypeTerm> params;
  params.reserve(c.params.size());
  for (const DTypeTerm& p : c.params) params.push_back(replaceVars(mapping, p));
  return DTypeCon{c.name, std::move(params)};
}

bool isTable(const std::string& name) { return name == "prev" || name == "curr"; }

std::string showTypeState(const TypeState& st) {
  std::vector<std::pair<std::string, std::pair<DTypeTerm, bool>>> binds;
  for (const TypeBinding& b : st.bindings) binds.push_back({b.name, {b.type, b.refreshable}});
  const std::vector<int64_t> scopes(st.scopeSizes.begin(), st.scopeSizes.end());
  return show(std::make_tuple(std::make_tuple(binds, scopes, st.rigid), peepConstraints(st), st.counter));
}

}  // namespace lumbra
