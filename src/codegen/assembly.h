#pragma once
// The whole target file of one program: the generator's sections in their fixed order.
#include "ast/options.h"
#include "codegen/generator.h"
#include "ir/ir.h"

namespace lumbra {

// Throws UserError, before any text is built, for a construct of the program that the
// generator's target cannot print.
CodeLines ggIRProg(const PregelGenerator& gen, int depth, const Option& options,
                   const IRProg& prog);

}  // namespace lumbra
