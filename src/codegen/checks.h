#pragma once
// What a valid program may hold that a target cannot print. ggIRProg runs the check before
// it builds any text, so the message names the program's own construct.
#include "codegen/generator.h"
#include "ir/ir.h"

namespace lumbra {

// Throws UserError for the first construct the generator's target cannot print: a String
// value, an Int literal outside 32 bits, a global aggregation the target has no aggregator
// for, or (Giraph) a record value that must be stored in a Writable.
void checkGenerable(const PregelGenerator& gen, const IRProg& prog);

}  // namespace lumbra
