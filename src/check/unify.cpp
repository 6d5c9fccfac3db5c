#include "check/unify.h"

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

// The equation at the end is solved first; every earlier one is solved under the substitution
// found so far, and its own solution goes in front of it.
UnifyResult unifyP(const std::vector<Equation>& equations) {
  Subst solved;
  for (size_t i = equations.size(); i-- > 0;) {
    UnifyResult one = unify_one(apply(solved, equations[i].first), apply(solved, equations[i].second));
    if (!one.ok()) return one;
    one.subst.pairs.insert(one.subst.pairs.end(), solved.pairs.begin(), solved.pairs.end());
    solved = std::move(one.subst);
  }
  return UnifyResult{std::move(solved), std::nullopt};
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
  DTypeTerm out = term;
  // Most pairs do not touch a given term: look before rebuilding it.
  for (size_t i = s.pairs.size(); i-- > 0;)
    if (occurs(s.pairs[i].first, out)) out = subst(s.pairs[i], out);
  return out;
}

bool occurs(const std::string& var, const DTypeTerm& term) {
  if (const auto* v = term.tryAs<DTypeVar>()) return v->name == var;
  for (const DTypeTerm& p : term.as<DTypeCon>().params)
    if (occurs(var, p)) return true;
  return false;
}

}  // namespace lumbra
