#pragma once
// First-order unification of type terms with an occurs check, and substitutions.
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ast/types.h"

namespace lumbra {

// Two type terms that must become equal.
using Equation = std::pair<DTypeTerm, DTypeTerm>;
// Applied from its last pair to its first; no pairs is the identity. A struct rather than a
// bare list, so that apply(s, t) never finds std::apply by argument-dependent lookup.
struct Subst {
  std::vector<std::pair<std::string, DTypeTerm>> pairs;
  bool operator==(const Subst&) const = default;
};

// A substitution, or the text that says why there is none.
struct UnifyResult {
  Subst subst;
  std::optional<std::string> failure;
  bool ok() const { return !failure.has_value(); }
};

DTypeTerm subst(const std::pair<std::string, DTypeTerm>& binding, const DTypeTerm& term);
DTypeTerm apply(const Subst& s, const DTypeTerm& term);

// Applies one substitution to many terms. Where each pair of the substitution stands is
// indexed once by its variable, so applying it costs the size of the result, not the
// number of pairs times the size of the term. The substitution must outlive the applier.
class SubstApplier {
 public:
  explicit SubstApplier(const Subst& s);
  DTypeTerm operator()(const DTypeTerm& term) const;
  // The term with the substitution applied, or nothing where that leaves it as it is; so
  // that callers can keep the term they have instead of a copy.
  std::optional<DTypeTerm> changed(const DTypeTerm& term) const;
  bool empty() const { return s_.pairs.empty(); }

 private:
  // The term with pairs [0, limit) applied, the last of them first, or nothing if unchanged.
  std::optional<DTypeTerm> below(const DTypeTerm& term, size_t limit) const;

  // The position of the last pair in [0, limit) that binds the variable, or npos.
  size_t lastBinding(const std::string& var, size_t limit) const;

  // Short substitutions, the most common by far, are searched instead of indexed: looking
  // at a few names costs less than hashing one.
  static constexpr size_t kIndexedFrom = 9;
  const Subst& s_;
  std::unordered_map<std::string, std::vector<size_t>> positions_;  // ascending, per variable
};
bool occurs(const std::string& var, const DTypeTerm& term);

UnifyResult unify_one(const DTypeTerm& a, const DTypeTerm& b);
// Solves the last equation first; the failure text is the solver's alone.
UnifyResult unifyP(const std::vector<Equation>& equations);
// As unifyP, with the equations listed after a failure text.
UnifyResult unifyPP(const std::vector<Equation>& equations);
// As unifyPP; a failure ends the run.
Subst unify(const std::vector<Equation>& equations);

}  // namespace lumbra
