#include "codegen/receive.h"

#include "codegen/exprs.h"
#include "codegen/lines.h"

namespace lumbra {

// A random choice also counts the messages seen so far in n.
CodeLines ggStatementMsgStandardDecl(const PregelGenerator& gen, int depth, const IRVar& var,
                                     const IRAggOp& op) {
  const std::string v = sIRVar(gen, var);
  if (const auto* c = op.tryAs<IRAggChoice>())
    return {putDepth(depth, "int n = 0;"), gAssignStmt(depth, v, sIRConst(c->defaultValue))};
  return {gAssignStmt(depth, v, aggOpUnit(op))};
}

// The k-th message replaces the choice with probability 1/k, so every message is equally
// likely to be the one kept.
CodeLines ggStatementMsgStandardLoop(const PregelGenerator& gen, int depth, const GenContext& ctx,
                                     const IRVar& var, const IRAggOp& op, const IRExpr& e) {
  const std::string v = sIRVar(gen, var);
  if (op.is<IRAggChoice>())
    return {gAssignStmt(depth, v, sConditionalExpr(gen.sGenRand() + " <= 1.0 / ++n",
                                                   sIRExpr(gen, ctx, e), v))};
  const IRExpr fold = IRFunAp{aggOp2Fun(gen, op), {IRVExp{var}, e}};
  return {gAssignStmt(depth, v, sIRExpr(gen, ctx, fold))};
}

}  // namespace lumbra
