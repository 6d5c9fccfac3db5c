#pragma once
// The rewrites of earlier stages that phase construction applies again to the computations
// and conditions it generates.
#include <cstdint>
#include <utility>
#include <vector>

#include "ast/tree.h"
#include "check/typecheck.h"
#include "passes/aggregator_extraction.h"

namespace lumbra {

// Record output of one vertex computation (defined with the record-output pass).
std::pair<DDefVertComp, int64_t> normalizeVertCompRecordOutputExpP(
    const std::vector<DRecordSpec>& records, const DDefVertComp& vc, int64_t counter);

}  // namespace lumbra
