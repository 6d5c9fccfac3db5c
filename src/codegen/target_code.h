#pragma once
// The target code of a translated program as code lines, through the generator of the target.
#include "ast/options.h"
#include "codegen/code_lines.h"
#include "ir/ir.h"

namespace lumbra {

// `target` is Giraph or PregelPlus; the lines start at depth 0.
CodeLines targetCodeLines(TargetSystem target, const Option& options, const IRProg& prog);

}  // namespace lumbra
