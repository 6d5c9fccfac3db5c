#include "check/unify.h"

#include <algorithm>
#include <deque>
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

// The pairs found so far, in the order they were found, indexed by variable. Every pair is
// found with the earlier ones applied, so no variable is bound twice and no term refers to
// a variable bound before it: applying them all is following each variable to its term.
// That lets the solver look at a term through the pairs instead of building it applied.
class Solver {
 public:
  // Solves a == b; the failure text if there is no solution.
  std::optional<std::string> solve(const DTypeTerm& a, const DTypeTerm& b) {
    const DTypeTerm& x = head(a);
    const DTypeTerm& y = head(b);
    const auto* vx = x.tryAs<DTypeVar>();
    const auto* vy = y.tryAs<DTypeVar>();
    if (vx && vy) {
      if (vx->name == vy->name) return std::nullopt;
      // The variable with the greater name is bound to the other one.
      if (vx->name < vy->name)
        bind(vy->name, x);
      else
        bind(vx->name, y);
      return std::nullopt;
    }
    if (vx || vy) {
      const DTypeVar& var = vx ? *vx : *vy;
      DTypeTerm term = applied(vx ? y : x);
      if (occurs(var.name, term))
        return "not unifiable: circularity; " + show(DTypeTerm(var)) + " in " + show(term);
      bind(var.name, std::move(term));
      return std::nullopt;
    }
    const DTypeCon& cx = x.as<DTypeCon>();
    const DTypeCon& cy = y.as<DTypeCon>();
    if (cx.name != cy.name || cx.params.size() != cy.params.size())
      return "not unifiable: head symbol conflict; " + show(applied(x)) + " != " + show(applied(y));
    // The last parameters first, as a list of equations is solved.
    for (size_t i = cx.params.size(); i-- > 0;)
      if (std::optional<std::string> failure = solve(cx.params[i], cy.params[i])) return failure;
    return std::nullopt;
  }

  // The substitution: the pair found last is applied first.
  Subst take() {
    Subst out;
    out.pairs.assign(std::make_move_iterator(pairs_.rbegin()), std::make_move_iterator(pairs_.rend()));
    return out;
  }

 private:
  // The term a variable is bound to, or null.
  const DTypeTerm* bound(const std::string& var) const {
    const auto it = index_.find(var);
    return it == index_.end() ? nullptr : &pairs_[it->second].second;
  }

  // The term with its outermost bound variables followed.
  const DTypeTerm& head(const DTypeTerm& term) const {
    const DTypeTerm* t = &term;
    while (const auto* v = t->tryAs<DTypeVar>()) {
      const DTypeTerm* next = bound(v->name);
      if (!next) break;
      t = next;
    }
    return *t;
  }

  DTypeTerm applied(const DTypeTerm& term) const {
    const DTypeTerm& t = head(term);
    const auto* c = t.tryAs<DTypeCon>();
    if (!c || c->params.empty()) return t;
    std::vector<DTypeTerm> params;
    params.reserve(c->params.size());
    for (const DTypeTerm& p : c->params) params.push_back(applied(p));
    return DTypeCon{c->name, std::move(params)};
  }

  void bind(const std::string& var, DTypeTerm term) {
    index_.emplace(var, pairs_.size());
    pairs_.emplace_back(var, std::move(term));
  }

  // A deque, so that the terms the solver is looking at stay where they are as pairs are added.
  std::deque<std::pair<std::string, DTypeTerm>> pairs_;
  std::unordered_map<std::string, size_t> index_;
};

UnifyResult solved(Solver& solver, std::optional<std::string> failure) {
  if (failure) return UnifyResult{{}, std::move(failure)};
  return UnifyResult{solver.take(), std::nullopt};
}

}  // namespace

// The equation at the end is solved first; every earlier one is solved under the substitution
// found so far, and its own solution goes in front of it.
UnifyResult unifyP(const std::vector<Equation>& equations) {
  Solver solver;
  for (size_t i = equations.size(); i-- > 0;)
    if (std::optional<std::string> failure = solver.solve(equations[i].first, equations[i].second))
      return solved(solver, std::move(failure));
  return solved(solver, std::nullopt);
}

UnifyResult unify_one(const DTypeTerm& a, const DTypeTerm& b) {
  Solver solver;
  return solved(solver, solver.solve(a, b));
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
  if (s.pairs.size() < kIndexedFrom) return;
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
    const size_t k = lastBinding(v->name, limit);
    if (k == std::string::npos) return std::nullopt;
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

size_t SubstApplier::lastBinding(const std::string& var, size_t limit) const {
  if (s_.pairs.size() < kIndexedFrom) {
    for (size_t k = limit; k-- > 0;)
      if (s_.pairs[k].first == var) return k;
    return std::string::npos;
  }
  const auto it = positions_.find(var);
  if (it == positions_.end()) return std::string::npos;
  const auto at = std::lower_bound(it->second.begin(), it->second.end(), limit);
  if (at == it->second.begin()) return std::string::npos;
  return *std::prev(at);
}

bool occurs(const std::string& var, const DTypeTerm& term) {
  if (const auto* v = term.tryAs<DTypeVar>()) return v->name == var;
  for (const DTypeTerm& p : term.as<DTypeCon>().params)
    if (occurs(var, p)) return true;
  return false;
}

}  // namespace lumbra
