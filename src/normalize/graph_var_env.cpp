/*
 * Finds the program's definitions by the name each binds first, and keeps the chains of phases
 * while graph variables are extracted. New chains, saved chains, iteration variables and types go
 * in at the front, so a search from the front meets the newest first. A chain is opened by
 * newVarChain and taken off by popVarChain; one stored by saveChain stays under its graph
 * function's name until findChain or removeChain drops it.
 */
#include "normalize/graph_var_env.h"

#include <algorithm>

#include "ast/access.h"
#include "ast/error.h"

namespace lumbra {

namespace {

const std::string& funName(const DFun& f) {
  if (const auto* n = f.tryAs<DFunName>()) return n->name;
  return f.as<DBinOp>().op;
}

// The name the definition binds first, as getName tells, without building the list of its
// names; null when it binds none.
std::optional<std::string> firstName(const DGroundDef& d) {
  if (const auto* x = d.tryAs<DGDefVC>()) return funName(x->def.name);
  if (const auto* x = d.tryAs<DGDefVI>()) return funName(x->def.name);
  if (const auto* x = d.tryAs<DGDefGF>()) return funName(x->def.name);
  if (const auto* x = d.tryAs<DGDefGV>()) return x->def.name.name;
  const std::vector<std::string> names = getNames(d);
  if (names.empty()) return std::nullopt;
  return names.front();
}

}  // namespace

GroundDefs::GroundDefs(List<DGroundDef> defs) : defs_(std::move(defs)) {
  const std::vector<DGroundDef>& all = defs_.vec();  // shared with the program, never copied
  first_.reserve(all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    const std::optional<std::string> name = firstName(all[i]);
    if (!name) {
      if (!nameless_) nameless_ = i;
      continue;
    }
    // emplace leaves an existing entry alone, so of several definitions with one name the earliest
    // index is kept, as a front-to-back search would find it.
    first_.emplace(*name, i);
    if (all[i].is<DGDefGF>()) graphFun_.emplace(*name, i);
  }
}

const DGroundDef* GroundDefs::find(const std::string& name) const {
  const auto it = first_.find(name);
  const size_t at = it == first_.end() ? defs_.size() : it->second;
  // A name that is not found counts as position size, so a nameless definition anywhere then
  // throws. With a nameless one at 2, a name at 1 is found and a name at 5 throws.
  if (nameless_ && *nameless_ < at) throw InternalError("getName of a node that binds no name");
  return at == defs_.size() ? nullptr : &defs_[at];
}

// Uses its own index, so it neither stops at nameless definitions nor is hidden by an earlier
// definition of another kind with the same name.
const DDefGraphFun* GroundDefs::findGraphFun(const std::string& name) const {
  const auto it = graphFun_.find(name);
  return it == graphFun_.end() ? nullptr : &defs_[it->second].as<DGDefGF>().def;
}

void GroundDefs::clear() {
  defs_.clear();
  first_.clear();
  graphFun_.clear();
  nameless_.reset();
}

void newVarChain(DEnvGV& env) { env.vars.insert(env.vars.begin(), Chain{}); }

Chain popVarChain(DEnvGV& env) {
  if (env.vars.empty()) throw InternalError("popVarChain on an empty stack of chains");
  Chain top = std::move(env.vars.front());
  env.vars.erase(env.vars.begin());
  return top;
}

void saveChain(DEnvGV& env, const std::string& graphFun, Chain chain) {
  env.loops.insert(env.loops.begin(), {graphFun, std::move(chain)});
}

void removeChain(DEnvGV& env, const std::string& graphFun) {
  std::erase_if(env.loops, [&](const auto& saved) { return saved.first == graphFun; });
}

std::optional<Chain> findChain(DEnvGV& env, const std::string& graphFun) {
  std::optional<Chain> found;
  for (auto& [name, chain] : env.loops)
    if (name == graphFun) {
      found = std::move(chain);
      break;
    }
  // Drops the entry just moved from along with older ones of the same name, so a second call for
  // that name returns nothing.
  removeChain(env, graphFun);
  return found;
}

std::optional<Chain> popChain(DEnvGV& env, const std::string& graphFun) {
  return findChain(env, graphFun);
}

void addIter(DEnvGV& env, const std::string& var) { env.iters.insert(env.iters.begin(), var); }

void addTypeInfo(DEnvGV& env, const std::string& name, const DTypeTerm& type) {
  env.typeInfoOf.pushFront(name, type);
}

}  // namespace lumbra
