#pragma once
// The two operator-dependent pieces of a receive statement: the accumulator's start value
// before the loop over the received messages, and the fold of one message inside it.
#include "codegen/generator.h"

namespace lumbra {

CodeLines ggStatementMsgStandardDecl(const PregelGenerator& gen, int depth, const IRVar& var,
                                     const IRAggOp& op);
CodeLines ggStatementMsgStandardLoop(const PregelGenerator& gen, int depth, const GenContext& ctx,
                                     const IRVar& var, const IRAggOp& op, const IRExpr& e);

}  // namespace lumbra
