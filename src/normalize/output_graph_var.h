#pragma once
#include <cstdint>
#include <utility>

#include "ast/tree.h"

namespace lumbra {

// Makes the program's result a graph variable: a result that is not one is bound to a new
// variable g_v_X<counter>, appended as the last ground definition.
std::pair<DProgramSpec, int64_t> makeOutputGraphVar(const DProgramSpec& program, int64_t counter);

}  // namespace lumbra
