#pragma once
// Record output of vertex computations: the body of every vertex computation and
// initialisation becomes an application of its record's constructor to variables and
// constants only; every other argument moves to a new local definition "var_X...".
#include <cstdint>
#include <utility>
#include <vector>

#include "ast/tree.h"

namespace lumbra {

// Rewrites every vertex computation and initialisation of the program.
std::pair<DProgramSpec, int64_t> normalizeVertCompRecordOutputExp(const DProgramSpec& program,
                                                                  int64_t counter);

// Rewrites one vertex computation; its record is looked up among the given declarations and
// the record of "Null".
std::pair<DDefVertComp, int64_t> normalizeVertCompRecordOutputExpP(
    const std::vector<DRecordSpec>& records, const DDefVertComp& vc, int64_t counter);

}  // namespace lumbra
