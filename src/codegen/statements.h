#pragma once
// IR blocks and statements as target source lines: assignments, message folds, sends,
// aggregate contributions and guarded blocks. Every operation takes the depth of its first
// line and returns lines at absolute depths.
#include <cstdint>
#include <vector>

#include "codegen/generator.h"

namespace lumbra {

CodeLines ggIRBlock(const PregelGenerator& gen, int depth, const GenContext& ctx,
                    const IRBlock& block);
CodeLines ggStatement(const PregelGenerator& gen, int depth, const GenContext& ctx,
                      const IRStatement& s);
CodeLines ggIRStatementLocal(const PregelGenerator& gen, int depth, const GenContext& ctx,
                             const IRVar& target, const IRExpr& e);
CodeLines ggIRStatementMsg(const PregelGenerator& gen, int depth, const GenContext& ctx,
                           const IRVar& target, const IRAggOp& op, const IRExpr& e);
CodeLines ggIRStatementSend(const PregelGenerator& gen, int depth, const GenContext& ctx,
                            bool forward, const IRTypedName& var, const IRExpr& e,
                            const std::vector<IRExpr>& guards);
CodeLines ggIRStatementAggr(const PregelGenerator& gen, int depth, const GenContext& ctx,
                            const IRTypedName& var, const IRExpr& e,
                            const std::vector<IRExpr>& guards);
// 2 to the power m; 1 for m <= 0.
int64_t pow2(int64_t m);

// The same printers appending to one list, for callers that build a larger block.
void addIRBlock(CodeLines& out, const PregelGenerator& gen, int depth, const GenContext& ctx,
                const IRBlock& block);
void addIRStatementLocal(CodeLines& out, const PregelGenerator& gen, int depth,
                         const GenContext& ctx, const IRVar& target, const IRExpr& e);

}  // namespace lumbra
