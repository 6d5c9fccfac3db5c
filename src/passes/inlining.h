#pragma once
// Inlining: every call of a user function is replaced by a renamed copy of its body, whose
// parameters become new local definitions; nested local definitions are flattened.
#include <cstdint>
#include <utility>

#include "ast/tree.h"

namespace lumbra {

// Takes the typed program and the fresh-name counter; returns the program without function
// definitions and the advanced counter.
std::pair<DProgramSpec, int64_t> runInlining(const DProgramSpec& program, int64_t counter);

}  // namespace lumbra
