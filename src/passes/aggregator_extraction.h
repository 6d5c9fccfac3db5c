#pragma once
// Aggregator extraction: every aggregation outside a termination condition moves into a
// variable definition of its own, named from "agg" and the counter, and a reference to that
// variable takes its place. Dependency lists are re-annotated on the way.
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "ast/tree.h"

namespace lumbra {

// Lifts the aggregations below node. Vertex functions receive the definitions of their own
// aggregations; a program places those of its ground simple definitions at the ground level.
// Returns the new node and the advanced counter. Instantiated for the same node types as
// computeDependency.
template <class T>
std::pair<T, int64_t> aggExtraction(const T& node, int64_t counter);

// Lifts the aggregations of one expression and returns, in this order, the rewritten
// expression, the lifted definitions (most recent first, for the caller to place) and the
// advanced counter.
std::tuple<DExpr, std::vector<DSmplDef>, int64_t> aggExtractionE(const DExpr& e, int64_t counter);

}  // namespace lumbra
