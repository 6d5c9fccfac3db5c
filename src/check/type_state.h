#pragma once
// The state the type checker threads through a tree: bindings in nested scopes, the type
// variables they pin down, the pending equations and the fresh-variable counter.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ast/types.h"
#include "check/unify.h"

namespace lumbra {

using TypeBindList = std::vector<std::pair<std::string, DTypeTerm>>;

// A refreshable binding is generalised: every use re-instantiates its free variables.
struct TypeBinding {
  std::string name;
  DTypeTerm type;
  bool refreshable = false;
  bool operator==(const TypeBinding&) const = default;
};

// The bindings in scope, seen newest first. Stored the other way round, with an index by
// name and the positions of the non-refreshable bindings, so that opening and closing a
// scope, looking a name up and updating the rigid bindings cost what they touch, not the
// number of bindings in scope.
class BindingStack {
 public:
  using const_iterator = std::vector<TypeBinding>::const_reverse_iterator;
  const_iterator begin() const { return items_.rbegin(); }
  const_iterator end() const { return items_.rend(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const TypeBinding& front() const { return items_.back(); }
  // Adds a binding in front of all others, as the newest.
  void pushNewest(TypeBinding b);
  // Removes the newest binding.
  void popNewest();
  // The newest binding of the name among all but the `skip` newest, or null.
  const TypeBinding* find(const std::string& name, size_t skip = 0) const;
  // Every non-refreshable binding, in no particular order.
  template <class F>
  void forEachRigid(F f) {
    for (size_t pos : rigid_) f(items_[pos]);
  }
  template <class F>
  void forEachRigid(F f) const {
    for (size_t pos : rigid_) f(items_[pos]);
  }
  bool operator==(const BindingStack& o) const { return items_ == o.items_; }

 private:
  std::vector<TypeBinding> items_;  // oldest first
  std::unordered_map<std::string, std::vector<size_t>> byName_;  // positions, ascending
  std::vector<size_t> rigid_;  // positions of the non-refreshable bindings, ascending
};

struct TypeState {
  BindingStack bindings;              // newest first
  std::deque<int64_t> scopeSizes;     // innermost first; a deque, since scopes open in front
  std::vector<std::string> rigid;     // variables of non-refreshable bindings, sorted, unique
  // The pending equations, stored oldest first so that adding one is cheap; every reader
  // sees them newest first.
  std::vector<Equation> constraints;
  int64_t counter = 0;
};

DTypeTerm getNewTypeName(TypeState& st);
void addConstraint(TypeState& st, const DTypeTerm& a, const DTypeTerm& b);
std::vector<Equation> getConstraints(TypeState& st);
std::vector<Equation> peepConstraints(const TypeState& st);
void addTypeBinds(TypeState& st, const TypeBindList& binds);
void addTypeBindsRefreshable(TypeState& st, const TypeBindList& binds);
std::vector<DTypeTerm> addNames(TypeState& st, const std::vector<std::string>& names);
void addNamesP(TypeState& st, const std::vector<std::string>& names,
               const std::vector<DTypeTerm>& types);
void addResultType(TypeState& st, const DTypeTerm& t);
TypeBindList popVarTypeBinds(TypeState& st);
// The same, without returning the bindings.
void closeScope(TypeState& st);
const BindingStack& getVarTypeBinds(const TypeState& st);
const std::vector<std::string>& getRigidTypeVars(const TypeState& st);
void updateVarTypeBinds(TypeState& st, const Subst& s);
// The type of a name at a use, re-instantiated as its binding asks.
DTypeTerm checkDefined(TypeState& st, const std::string& name);
DTypeTerm getResultType(TypeState& st);
// The types as bound, without re-instantiation.
std::vector<DTypeTerm> lookupTypes(const TypeState& st, const std::vector<std::string>& names);
// The same, searching only outside the innermost `inner` scopes: a definition's own names
// (parameters, "v", "g"), not its local definitions, which may reuse those names.
std::vector<DTypeTerm> lookupTypesOutside(const TypeState& st, size_t inner,
                                          const std::vector<std::string>& names);

TypeBinding setRefreshable(const std::pair<std::string, DTypeTerm>& bind);
TypeBinding setUnRefreshable(const std::pair<std::string, DTypeTerm>& bind);
inline bool isRefreshable(const TypeBinding& b) { return b.refreshable; }

std::vector<std::string> collectTypeVars(const DTypeTerm& t);
std::vector<std::string> rigidTypeVars(const BindingStack& bindings);
std::vector<std::string> removeSorted(const std::vector<std::string>& xs,
                                      const std::vector<std::string>& ys);
DTypeTerm replaceVars(const std::vector<std::pair<std::string, DTypeTerm>>& mapping,
                      const DTypeTerm& t);
bool isTable(const std::string& name);

// The textual form ((bindings, scope sizes, rigid variables), constraints, counter).
std::string showTypeState(const TypeState& st);

}  // namespace lumbra
