#pragma once
// Type instantiation: starting from the program's result, every definition that is reached is
// made monomorphic, one instance per type at which it is used; unreached definitions vanish.
#include <cstdint>
#include <utility>

#include "ast/tree.h"

namespace lumbra {

// Takes the typed, inlined program and the fresh-name counter; returns the program of
// instances and the advanced counter.
std::pair<DProgramSpec, int64_t> runTypeInstantiation(const DProgramSpec& program, int64_t counter);

}  // namespace lumbra
