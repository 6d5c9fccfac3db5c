#pragma once
// The scope check: every used name must be bound; every bound name gets a new, unique name;
// sibling definitions are ordered by dependency; the local definitions of vertex functions
// are flattened; every annotation a becomes the pair (names the node depends on, a).
#include <cstdint>
#include <utility>

#include "ast/tree.h"

namespace lumbra {

// Renames the program starting from the counter (normalization starts at 1024) and returns it
// with the counter after the last name drawn. Annotations become annPair(list of new names, a).
std::pair<DProgramSpec, int64_t> dependencyC(int64_t counter, const DProgramSpec& program);

}  // namespace lumbra
