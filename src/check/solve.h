#pragma once
// The solve step that ends every definition: solve the pending equations, or end the run
// with a message that shows them, the definition and the bindings in scope.
#include <string>
#include <utility>
#include <vector>

#include "ast/access.h"
#include "ast/printer.h"
#include "ast/show.h"
#include "check/type_state.h"
#include "check/unify.h"

namespace lumbra {

template <class Node>
struct Solved {
  std::vector<DTypeTerm> types;
  Node node;
  Subst subst;
};

[[noreturn]] void failTyping(const TypeState& st, const std::string& unifyMessage,
                             const std::string& termText, const std::string& termLine);
// The type checker's annotation (type, previous) with the substitution applied to the type.
Ann applyToTypedAnn(const Subst& s, const Ann& ann);
Ann applyToTypedAnn(const SubstApplier& s, const Ann& ann);

// term is the definition (or expression) as it was before checking; it names the failure.
template <class Node, class Term>
Solved<Node> doTypingP(TypeState& st, std::vector<DTypeTerm> types, const Node& node,
                       const Term& term) {
  UnifyResult r = unifyPP(getConstraints(st));
  if (!r.ok()) failTyping(st, *r.failure, show(term), prettyShow(term));
  updateVarTypeBinds(st, r.subst);
  const SubstApplier applier(r.subst);
  for (DTypeTerm& t : types) t = applier(t);
  Node solved = mapData([&](const Ann& a) { return applyToTypedAnn(applier, a); }, node);
  return Solved<Node>{std::move(types), std::move(solved), std::move(r.subst)};
}

}  // namespace lumbra
