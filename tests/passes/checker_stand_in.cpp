// Stand-in for the type checker's unification and written-type conversion, so the passes can be
// tested before the type checker is linked in. Delete this file once the type checker provides
// these functions (the link then fails with duplicate definitions until it is gone).
#include "ast/error.h"
#include "ast/show.h"
#include "passes/checker_services.h"

namespace lumbra {

namespace {

// Replaces one variable throughout a type. The replacement itself is not searched again, so the
// recursion ends even if it mentions the variable.
DTypeTerm subst(const std::pair<std::string, DTypeTerm>& p, const DTypeTerm& u) {
  if (const auto* v = u.tryAs<DTypeVar>()) return v->name == p.first ? p.second : u;
  const DTypeCon& c = u.as<DTypeCon>();
  std::vector<DTypeTerm> params;
  for (const DTypeTerm& t : c.params) params.push_back(subst(p, t));
  return DTypeCon{c.name, std::move(params)};
}

bool occurs(const std::string& v, const DTypeTerm& t) {
  if (const auto* x = t.tryAs<DTypeVar>()) return x->name == v;
  for (const DTypeTerm& p : t.as<DTypeCon>().params)
    if (occurs(v, p)) return true;
  return false;
}

// Solves one equation. Of two different variables, the greater name in string order is bound to
// the smaller, so a and b give b bound to a whichever side they stand on.
std::variant<Substitution, std::string> unifyOne(const DTypeTerm& a, const DTypeTerm& b) {
  const auto* va = a.tryAs<DTypeVar>();
  const auto* vb = b.tryAs<DTypeVar>();
  if (va && vb) {
    if (va->name == vb->name) return Substitution{};
    if (va->name < vb->name) return Substitution{{vb->name, a}};
    return Substitution{{va->name, b}};
  }
  if (va || vb) {
    const std::string& x = va ? va->name : vb->name;
    const DTypeTerm& t = va ? b : a;
    // Binding x to a type that contains x would describe an infinite type. Equal variables were
    // accepted above and do not get here.
    if (occurs(x, t))
      return "not unifiable: circularity; " + show(DTypeTerm(DTypeVar{x})) + " in " + show(t);
    return Substitution{{x, t}};
  }
  const DTypeCon& ca = a.as<DTypeCon>();
  const DTypeCon& cb = b.as<DTypeCon>();
  if (ca.name != cb.name || ca.params.size() != cb.params.size())
    return "not unifiable: head symbol conflict; " + show(a) + " != " + show(b);
  std::vector<TypeEquation> eqs;
  for (size_t i = 0; i < ca.params.size(); ++i) eqs.emplace_back(ca.params[i], cb.params[i]);
  // Solving the parameters together applies a binding found for one to the others. Without
  // parameters the list is empty and so is the resulting substitution.
  return unifyP(eqs);
}

}  // namespace

// Works from the last pair to the first: with {b, Int}, {a, b} the type a becomes b and then Int.
// In the other order it would stop at b.
DTypeTerm apply(const Substitution& s, const DTypeTerm& t) {
  DTypeTerm out = t;
  for (size_t i = s.size(); i-- > 0;) out = subst(s[i], out);
  return out;
}

std::variant<Substitution, std::string> unifyP(const std::vector<TypeEquation>& equations) {
  Substitution acc;
  for (size_t i = equations.size(); i-- > 0;) {
    // Bindings found so far are applied first, so a variable already bound is not bound again. The
    // qualified name keeps std::apply out of overload resolution.
    auto one = unifyOne(lumbra::apply(acc, equations[i].first), lumbra::apply(acc, equations[i].second));
    if (const auto* failure = std::get_if<std::string>(&one)) return *failure;
    Substitution s1 = std::get<Substitution>(one);
    // New pairs go in front because apply starts at the back: older bindings run first, and newer
    // ones then rewrite what those produced.
    s1.insert(s1.end(), acc.begin(), acc.end());
    acc = std::move(s1);
  }
  return acc;
}

// Throws where unifyP returns the failure text. The message lists the equations as passed in,
// without the bindings found before the failure.
Substitution unify(const std::vector<TypeEquation>& equations) {
  auto solved = unifyP(equations);
  if (const auto* s = std::get_if<Substitution>(&solved)) return *s;
  std::string message = std::get<std::string>(solved) + "\nConstraints: \n";
  for (const auto& [a, b] : equations) message += prettyShow(a) + " == " + prettyShow(b) + "\n";
  throw UserError(message);
}

DTypeTerm typingTypeExpression(const DType& written) {
  if (written.is<DTInt>()) return typeDTInt();
  if (written.is<DTBool>()) return typeDTBool();
  if (written.is<DTString>()) return typeDTString();
  if (written.is<DTDouble>()) return typeDTDouble();
  std::vector<DTypeTerm> parts;
  if (const auto* t = written.tryAs<DTTuple>()) {
    for (const DType& p : t->items) parts.push_back(typingTypeExpression(p));
    return typeTuple(std::move(parts));
  }
  const DTRecord& r = written.as<DTRecord>();
  for (const DType& p : r.params) parts.push_back(typingTypeExpression(p));
  return typeRecord(r.name.name, std::move(parts));
}

}  // namespace lumbra
