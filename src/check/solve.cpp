#include "check/solve.h"

#include "ast/error.h"

namespace lumbra {

void failTyping(const TypeState& st, const std::string& unifyMessage, const std::string& termText,
                const std::string& termLine) {
  std::string message = unifyMessage + "\nin typing " + termText + "\n\nTerm: " + termLine +
                        "\nBindings: \n";
  for (const TypeBinding& b : st.bindings)
    message += b.name + " :: " + prettyShow(b.type) + " , (" + (b.refreshable ? "True" : "False") +
               ")\n";
  throw UserError(message);
}

Ann applyToTypedAnn(const Subst& s, const Ann& ann) { return applyToTypedAnn(SubstApplier(s), ann); }

Ann applyToTypedAnn(const SubstApplier& s, const Ann& ann) {
  std::optional<Ann> out = changedTypedAnn(s, ann);
  return out ? std::move(*out) : ann;
}

std::optional<Ann> changedTypedAnn(const SubstApplier& s, const Ann& ann) {
  const auto* pair = std::get_if<AnnPair>(&ann.v);
  const DTypeTerm* type = pair ? std::get_if<DTypeTerm>(&pair->first->v) : nullptr;
  if (!type) throw InternalError("a checked node without a type: " + show(ann));
  std::optional<DTypeTerm> t = s.changed(*type);
  if (!t) return std::nullopt;
  return Ann(AnnPair{Box<Ann>(std::move(*t)), pair->second});
}

}  // namespace lumbra
