#pragma once
// The normalization pipeline: the numbered whole-program stages 3 to 11 that bring a
// type-checked program into the form graph-variable extraction starts from.
#include <cstdint>

#include "ast/options.h"
#include "ast/tree.h"

namespace lumbra {

inline constexpr int numNormStages = 11;

struct NormResult {
  DProgramSpec program;
  int64_t counter;  // the fresh-name counter after the last stage that made names
};

// The program after stage k (3..11). Only the stages up to k run, so an error of a later
// stage never surfaces. The counter equals the one after stage 9 whenever k >= 9.
NormResult normalizationX(int64_t stage, const DProgramSpec& program, const Option& options);

// All stages.
NormResult normalization(const DProgramSpec& program, const Option& options);

}  // namespace lumbra
