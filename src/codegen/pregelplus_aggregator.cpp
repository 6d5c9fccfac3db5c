// The Pregel+ aggregator class: each worker folds the contributions of the vertices that
// computed (those whose needAgg bit is set), and the master folds the other workers'
// partial values into its own. Partial and final value are the one member "aggvar".
#include <string>

#include "ast/error.h"
#include "codegen/exprs.h"
#include "codegen/lines.h"
#include "codegen/pregelplus_generator.h"
#include "codegen/pregelplus_parts.h"

namespace lumbra {

namespace {

// The fold of two operand texts: the operator's combining function applied to two reads.
std::string foldOf(const PregelGenerator& gen, const GenContext& ctx, const IRTypedName& var,
                   const IRAggOp& op, const std::string& a, const std::string& b) {
  const IRExpr read1 = IRVExp{IRVarLocal{{a, var.second}}};
  const IRExpr read2 = IRVExp{IRVarLocal{{b, var.second}}};
  return sIRExpr(gen, ctx, IRFunAp{aggOp2Fun(gen, op), {read1, read2}});
}

// The bit of the field at 0-based position i of needAgg.
std::string fieldBit(size_t i) { return std::to_string(1LL << i); }

}  // namespace

CodeLines PregelPlusGenerator::ggAggClass(int d, const std::string& aggClass,
                                          const std::string& vertClass,
                                          const GenContext& ctx) const {
  for (const auto& [var, op] : ctx.aggStruct.fieldList) {
    if (op.is<IRAggChoice>() || op.is<IRTupledAgg>()) {
      throw InternalError("the global aggregation " + var.first +
                          " has no Pregel+ fold; checkPregelPlusProg rejects it first");
    }
  }
  const auto& fields = ctx.aggStruct.fieldList.vec();
  CodeLines out;
  out.push_back(
      putDepth(d, "class " + aggClass + ": public Aggregator<" + vertClass + ",AggData,AggData>"));
  out.push_back(putDepth(d, "{"));
  out.push_back(putDepth(d, "private:"));
  out.push_back(putDepth(d + 1, "AggData aggvar;"));
  out.push_back(putDepth(d, "public:"));

  out.push_back(putDepth(d + 1, "virtual void init()"));
  CodeLines init;
  for (const auto& [var, op] : fields) {
    init.push_back(putDS(d + 2, "aggvar." + var.first + " = " + aggOpUnit(op)));
  }
  appendLines(out, ggPutCBracket(d + 1, init));

  out.push_back(putDepth(d + 1, "virtual void stepPartial(" + vertClass + "* v)"));
  CodeLines partial;
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto& [var, op] = fields[i];
    const std::string member = "aggvar." + var.first;
    partial.push_back(putDepth(d + 2, "if (v->value().needAgg & " + fieldBit(i) + ")"));
    const CodeLines fold{putDS(
        d + 3,
        member + " = " + foldOf(*this, ctx, var, op, member, "v->value().aggv_" + var.first))};
    appendLines(partial, ggPutCBracket(d + 2, fold));
  }
  appendLines(out, ggPutCBracket(d + 1, partial));

  out.push_back(putDepth(d + 1, "virtual void stepFinal(AggData* p)"));
  CodeLines finalFold;
  for (const auto& [var, op] : fields) {
    const std::string member = "aggvar." + var.first;
    finalFold.push_back(
        putDS(d + 2, member + " = " + foldOf(*this, ctx, var, op, member, "(*p)." + var.first)));
  }
  appendLines(out, ggPutCBracket(d + 1, finalFold));

  for (const char* head : {"virtual AggData* finishPartial()", "virtual AggData* finishFinal()"}) {
    out.push_back(putDepth(d + 1, head));
    appendLines(out, ggPutCBracket(d + 1, CodeLines{gReturnStmt(d + 2, "&aggvar")}));
  }
  out.push_back(putDepth(d, "};"));
  return out;
}

}  // namespace lumbra
