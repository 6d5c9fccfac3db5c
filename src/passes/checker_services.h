#pragma once
// The few services of the type checker that the passes use: unification of type terms,
// application of a substitution and the type term of a written type. They are defined by
// the type checker; the passes reach it only through these declarations.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ast/tree.h"
#include "ast/types.h"

namespace lumbra {

// (type-variable name, type term) pairs, applied from the last pair to the first.
using Substitution = std::vector<std::pair<std::string, DTypeTerm>>;
// Two type terms that must become equal.
using TypeEquation = std::pair<DTypeTerm, DTypeTerm>;

// Solves the equations: the substitution, or the solver's failure text (without the list of
// equations).
std::variant<Substitution, std::string> unifyP(const std::vector<TypeEquation>& equations);

// Solves the equations; a failure ends the run with the solver's text followed by the
// equations.
Substitution unify(const std::vector<TypeEquation>& equations);

DTypeTerm apply(const Substitution& s, const DTypeTerm& t);

// The type term that a written type denotes.
DTypeTerm typingTypeExpression(const DType& written);

}  // namespace lumbra
