#pragma once
// What the Giraph target refuses beyond what every target refuses (checkGenerable), decided
// on the IR before any text is built, so that the error names the program's construct.
#include "ir/ir.h"

namespace lumbra {

// Ends generation with a user error when the JSON reader cannot read the vertex value
// "val": it reads Int, Bool and Double values only, not records or tuples.
void checkGiraphProg(const IRProg& prog);

}  // namespace lumbra
