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

// Stage k (3..11) alone, on the result of stage k - 1 (for stage 3, the type-checked program
// and the counter 1024): running the stages one by one gives every level's program once.
NormResult normalizationStage(int64_t stage, NormResult in, const Option& options);

// All stages.
NormResult normalization(const DProgramSpec& program, const Option& options);

}  // namespace lumbra
