#include "check/unify.h"

#include <algorithm>
#include <iterator>

#include "ast/error.h"
#include "ast/show.h"

namespace lumbra {

Subst unify(const std::vector<Equation>& equations) {
  UnifyResult r = unifyPP(equations);
  if (!r.ok()) throw UserError(*r.failure);
  return std::move(r.subst);
}

UnifyResult unifyPP(const std::vector<Equation>& equations) {
  UnifyResult r = unifyP(equations);
  if (r.ok()) return r;
  std::string message = *r.failure + "\nConstraints: \n";
  for (const auto& [a, b] : equations) message += prettyShow(a) + " == " + prettyShow(b) + "\n";
  r.failure = std::move(message);
  return r;
}

namespace {

// A substitution under construction, held in reverse: the pair applied first comes first.
// Solving an equation appends its solution, where the list form would put it in front.
class ReversedSubst {
 public:
  void append(const Subst& s) {
    for (size_t k = s.pairs.size(); k-- > 0;) {
      positions_[s.pairs[k].first].push_back(pairs_.size());
      pairs_.push_back(s.pairs[k]);
    }
  }

  DTypeTerm apply(const DTypeTerm& term) const { return from(term, 0); }

  Subst take() {
    Subst out;
    out.pairs.assign(std::make_move_iterator(pairs_.rbegin()), std::make_move_iterator(pairs_.rend()));
    return out;
  }

 private:
  // The term with pairs [first, end) applied in order.
  DTypeTerm from(const DTypeTerm& term, size_t first) const {
    if (const auto* v = term.tryAs<DTypeVar>()) {
      const auto it = positions_.find(v->name);
      if (it == positions_.end()) return term;
      const auto at = std::lower_bound(it->second.begin(), it->second.end(), first);
      if (at == it->second.end()) return term;
      return from(pairs_[*at].second, *at + 1);
    }
    const DTypeCon& c = term.as<DTypeCon>();
    std::vector<DTypeTerm> params;
    params.reserve(c.params.size());
    for (const DTypeTerm& p : c.params) params.push_back(from(p, first));
    return DTypeCon{c.name, std::move(params)};
  }

  std::vector<std::pair<std::string, DTypeTerm>> pairs_;
  std::unordered_map<std::string, std::vector<size_t>> positions_;
};

}  // namespace

// The equation at the end is solved first; every earlier one is solved under the substitution
// found so far, and its own solution goes in front of it.
UnifyResult unifyP(const std::vector<Equation>& equations) {
  ReversedSubst solved;
  for (size_t i = equations.size(); i-- > 0;) {
    UnifyResult one = unify_one(solved.apply(equations[i].first), solved.apply(equations[i].second));
    if (!one.ok()) return one;
    solved.append(one.subst);
  }
  return UnifyResult{solved.take(), std::nullopt};
}

UnifyResult unify_one(const DTypeTerm& a, const DTypeTerm& b) {
  const auto* va = a.tryAs<DTypeVar>();
  const auto* vb = b.tryAs<DTypeVar>();
  if (va && vb) {
    if (va->name == vb->name) return {};
    // The variable with the greater name is bound to the other one.
    if (va->name < vb->name) return {{{{vb->name, a}}}, std::nullopt};
    return {{{{va->name, b}}}, std::nullopt};
  }
  if (va || vb) {
    const DTypeVar& var = va ? *va : *vb;
    const DTypeTerm& term = va ? b : a;
    if (occurs(var.name, term))
      return {{}, "not unifiable: circularity; " + show(DTypeTerm(var)) + " in " + show(term)};
    return {{{{var.name, term}}}, std::nullopt};
  }
  const DTypeCon& ca = a.as<DTypeCon>();
  const DTypeCon& cb = b.as<DTypeCon>();
  if (ca.name != cb.name || ca.params.size() != cb.params.size())
    return {{}, "not unifiable: head symbol conflict; " + show(a) + " != " + show(b)};
  std::vector<Equation> params;
  params.reserve(ca.params.size());
  for (size_t i = 0; i < ca.params.size(); ++i) params.emplace_back(ca.params[i], cb.params[i]);
  return unifyP(params);
}

DTypeTerm subst(const std::pair<std::string, DTypeTerm>& binding, const DTypeTerm& term) {
  if (const auto* v = term.tryAs<DTypeVar>()) return v->name == binding.first ? binding.second : term;
  const DTypeCon& c = term.as<DTypeCon>();
  std::vector<DTypeTerm> params;
  params.reserve(c.params.size());
  for (const DTypeTerm& p : c.params) params.push_back(subst(binding, p));
  return DTypeCon{c.name, std::move(params)};
}

DTypeTerm apply(const Subst& s, const DTypeTerm& term) {
  if (s.pairs.size() > 8) return SubstApplier(s)(term);
  DTypeTerm out = term;
  // Most pairs do not touch a given term: look before rebuilding it.
  for (size_t i = s.pairs.size(); i-- > 0;)
    if (occurs(s.pairs[i].first, out)) out = subst(s.pairs[i], out);
  return out;
}

SubstApplier::SubstApplier(const Subst& s) : s_(s) {
  for (size_t k = 0; k < s.pairs.size(); ++k) positions_[s.pairs[k].first].push_back(k);
}

DTypeTerm SubstApplier::operator()(const DTypeTerm& term) const {
  std::optional<DTypeTerm> out = below(term, s_.pairs.size());
  return out ? std::move(*out) : term;
}

std::optional<DTypeTerm> SubstApplier::changed(const DTypeTerm& term) const {
  if (s_.pairs.empty()) return std::nullopt;
  return below(term, s_.pairs.size());
}

// Pairs above the last one that binds a variable leave it alone; that pair replaces it, and
// the pairs below it apply to what it put there.
std::optional<DTypeTerm> SubstApplier::below(const DTypeTerm& term, size_t limit) const {
  if (const auto* v = term.tryAs<DTypeVar>()) {
    const auto it = positions_.find(v->name);
    if (it == positions_.end()) return std::nullopt;
    const auto at = std::lower_bound(it->second.begin(), it->second.end(), limit);
    if (at == it->second.begin()) return std::nullopt;
    const size_t k = *std::prev(at);
    std::optional<DTypeTerm> out = below(s_.pairs[k].second, k);
    if (!out) out = s_.pairs[k].second;
    return out;
  }
  const DTypeCon& c = term.as<DTypeCon>();
  // Parameters before the first one that changes are copied only once one does.
  std::vector<DTypeTerm> params;
  bool anyChanged = false;
  for (size_t i = 0; i < c.params.size(); ++i) {
    std::optional<DTypeTerm> p = below(c.params[i], limit);
    if (p && !anyChanged) {
      anyChanged = true;
      params.reserve(c.params.size());
      params.assign(c.params.begin(), c.params.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (p)
      params.push_back(std::move(*p));
    else if (anyChanged)
      params.push_back(c.params[i]);
  }
  if (!anyChanged) return std::nullopt;
  return DTypeCon{c.name, std::move(params)};
}

bool occurs(const std::string& var, const DTypeTerm& term) {
  if (const auto* v = term.tryAs<DTypeVar>()) return v->name == var;
  for (const DTypeTerm& p : term.as<DTypeCon>().params)
    if (occurs(var, p)) return true;
  return false;
}

}  // namespace lumbra
