#pragma once
// Expressions, variables and constants of the IR as target expression texts, the units and
// combining functions of the aggregation operators, and global constant declarations.
#include <string>
#include <vector>

#include "codegen/generator.h"

namespace lumbra {

std::string sIRExpr(const PregelGenerator& gen, const GenContext& ctx, const IRExpr& e);
std::string sActuals(const PregelGenerator& gen, const GenContext& ctx,
                     const std::vector<IRExpr>& args);
// A variable as an assignment target (never unwrapped).
std::string sIRVar(const PregelGenerator& gen, const IRVar& var);
// A variable as a value: stored values unwrapped where the target wraps them.
std::string sIRVarRight(const PregelGenerator& gen, const IRVar& var);
std::string sIRAggr(const PregelGenerator& gen, const IRTypedName& var);
std::string sIRConst(const IRConst& c);
// The shortest text that reads back as x; non-finite values as a constant expression.
std::string sDoubleText(double x);
std::string aggOpUnit(const IRAggOp& op);
IRFun aggOp2Fun(const PregelGenerator& gen, const IRAggOp& op);
CodeLine gIRConstant(const PregelGenerator& gen, int depth, const GenContext& ctx,
                     const IRConstant& c);
IRType getValType(const GenContext& ctx);
IRType getEType(const GenContext& ctx);

}  // namespace lumbra
