// The Pregel+ aggregator class: each worker folds the contributions of the vertices that
// computed (those whose needAgg bit is set), and the master folds the other workers'
// partial values into its own. Partial and final value are the one member "aggvar".
#include <string>

#include "ast/error.h"
#include "codegen/lines.h"
#include "codegen/pregelplus_parts.h"

namespace lumbra {

namespace {

std::string unitOf(const IRAggOp& op) {
  if (op.is<IRAggMin>()) return "99999999 /* UNIT_MIN */";
  if (op.is<IRAggMax>()) return "-99999999 /* UNIT_MAX */";
  if (op.is<IRAggSum>()) return "0 /* UNIT_SUM */";
  if (op.is<IRAggProd>()) return "1 /* UNIT_PROD */";
  if (op.is<IRAggAnd>()) return "true /* UNIT_AND */";
  if (op.is<IRAggOr>()) return "false /* UNIT_OR */";
  // A random choice or a tupled fold has no C++ fold; the checks reject them first.
  throw InternalError("global aggregation without a Pregel+ fold");
}

std::string foldOf(const IRAggOp& op, const std::string& a, const std::string& b) {
  if (op.is<IRAggMin>()) return "min(" + a + ", " + b + ")";
  if (op.is<IRAggMax>()) return "max(" + a + ", " + b + ")";
  auto infix = [&](const char* o) { return "(" + a + " " + o + " " + b + ")"; };
  if (op.is<IRAggSum>()) return infix("+");
  if (op.is<IRAggProd>()) return infix("*");
  if (op.is<IRAggAnd>()) return infix("&&");
  if (op.is<IRAggOr>()) return infix("||");
  throw InternalError("global aggregation without a Pregel+ fold");
}

// The bit of the field at 0-based position i of needAgg.
std::string fieldBit(size_t i) { return std::to_string(1LL << i); }

}  // namespace

CodeLines ppAggClass(int d, const std::string& aggClass, const std::string& vertClass,
                     const IRAggStruct& agg) {
  const auto& fields = agg.fieldList.vec();
  CodeLines out;
  out.push_back(putDepth(d, "class " + aggClass + ": public Aggregator<" + vertClass +
                                ",AggData,AggData>"));
  out.push_back(putDepth(d, "{"));
  out.push_back(putDepth(d, "private:"));
  out.push_back(putDepth(d + 1, "AggData aggvar;"));
  out.push_back(putDepth(d, "public:"));

  out.push_back(putDepth(d + 1, "virtual void init()"));
  CodeLines init;
  for (const auto& [var, op] : fields) {
    init.push_back(putDS(d + 2, "aggvar." + var.first + " = " + unitOf(op)));
  }
  appendLines(out, ggPutCBracket(d + 1, init));

  out.push_back(putDepth(d + 1, "virtual void stepPartial(" + vertClass + "* v)"));
  CodeLines partial;
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto& [var, op] = fields[i];
    const std::string member = "aggvar." + var.first;
    partial.push_back(putDepth(d + 2, "if (v->value().needAgg & " + fieldBit(i) + ")"));
    const CodeLines fold{
        putDS(d + 3, member + " = " + foldOf(op, member, "v->value().aggv_" + var.first))};
    appendLines(partial, ggPutCBracket(d + 2, fold));
  }
  appendLines(out, ggPutCBracket(d + 1, partial));

  out.push_back(putDepth(d + 1, "virtual void stepFinal(AggData* p)"));
  CodeLines finalFold;
  for (const auto& [var, op] : fields) {
    const std::string member = "aggvar." + var.first;
    finalFold.push_back(putDS(d + 2, member + " = " + foldOf(op, member, "(*p)." + var.first)));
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
