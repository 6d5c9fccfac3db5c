#pragma once
// Small helpers shared by the inlining and specialisation passes.
#include <optional>
#include <string>
#include <vector>

#include "ast/access.h"
#include "ast/tree.h"
#include "passes/checker_services.h"

namespace lumbra {

// An annotation mapping that passes every typed annotation's type through the substitution
// and keeps its dependency list; annotations without a type stay as they are.
AnnMap applyToTypes(const Subst& s);

// The first of `names` that the expression refers to where it is not bound by an aggregation
// inside it: as a variable, as a called function, as the vertex of a table access, or (for
// the name "e") as the edge of an edge access.
std::optional<std::string> firstFreeMention(const DExpr& e, const std::vector<std::string>& names);

// The default of a "random" aggregation is a constant after type checking; the passes never
// look into it and rely on that.
void requireConstantDefault(const DAgg& agg);

bool containsName(const std::vector<std::string>& names, const std::string& name);

}  // namespace lumbra
