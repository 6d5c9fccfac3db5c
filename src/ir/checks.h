#pragma once
// The valid programs the translation cannot turn into a working vertex program, each
// rejected with a user error that names the construct and the program before anything is
// built.
#include <vector>

#include "ir/phases.h"
#include "normalize/normalized.h"

namespace lumbra {

// Checks that need only the normalized program: aggregations in program-level definitions,
// tuples and functions without a counterpart in generated code, reads of the receiving
// vertex inside a sent or contributed aggregation, and records nested in the vertex value.
void checkTranslatable(const DNormalized& prog);

// A phase may have at most 10 states, since a state is numbered phase x 10 + subphase.
void checkStateCounts(const std::string& progName, const std::vector<ClassifiedPhase>& phases);

}  // namespace lumbra
