#pragma once
// Identity-send elimination (-oei): an aggregation in a step function's local definitions
// gets a first condition that drops every contribution equal to its aggregator's identity,
// so that no message is sent for a value that could not change the result.
#include "ast/tree.h"

namespace lumbra {

// The program with that condition added; runs on the parsed program, before the type check.
DProgramSpec transIdElim(const DProgramSpec& program);

}  // namespace lumbra
