#pragma once
// What the Giraph target refuses, decided on the IR before any text is built, so that the
// error names the program and the construct rather than generated code.
#include <string>

#include "ir/ir.h"

namespace lumbra {

// Ends generation with a user error for what the generated Java cannot express: a global
// aggregation for which Giraph has no aggregator class (a minimum, maximum, sum or product
// over anything but Int or Double, a random choice, a tupled aggregation) and a vertex value
// that the JSON reader cannot read (a record or tuple).
void checkGiraphProg(const IRProg& prog);

// The Giraph aggregator class ("IntMinAggregator.class") that folds a global aggregation
// entry, or the empty text when Giraph has none; `why` then says what is missing.
std::string giraphAggregatorClass(const IRTypedName& var, const IRAggOp& op, std::string& why);

}  // namespace lumbra
