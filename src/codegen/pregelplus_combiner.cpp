// The Pregel+ message combiner of -omc: the sending worker merges two messages for the
// same vertex field by field, each field with the operator the receiver folds it with.
#include <string>

#include "ast/error.h"
#include "codegen/lines.h"
#include "codegen/pregelplus_generator.h"
#include "codegen/pregelplus_parts.h"

namespace lumbra {

namespace {

// The statement that merges field f of neu into old (without its ";").
std::string combcond(const IRAggOp& op, const std::string& f) {
  const std::string o = "old." + f;
  const std::string n = "neu." + f;
  if (op.is<IRAggMin>()) return "if (" + o + " > " + n + ") " + o + " = " + n;
  if (op.is<IRAggMax>()) return "if (" + o + " < " + n + ") " + o + " = " + n;
  if (op.is<IRAggSum>()) return o + " += " + n;
  if (op.is<IRAggProd>()) return o + " *= " + n;
  if (op.is<IRAggAnd>()) return "if (" + o + ") " + o + " = " + n;
  if (op.is<IRAggOr>()) return "if (!" + o + ") " + o + " = " + n;
  // combinerRefusal keeps these programs from reaching the combiner.
  throw InternalError("no combine statement for the message field " + f);
}

}  // namespace

const IRAggOp* messageFoldOperator(const std::string& f, const IRPhaseCompute& states) {
  for (const IRPhaseComputeProcess& p : states.processes) {
    for (const IRStatement& s : p.body.statements) {
      const IRStatementMsg* m = s.tryAs<IRStatementMsg>();
      if (m == nullptr) continue;
      const IRMVal* mv = m->folded.tryAs<IRMVal>();
      if (mv != nullptr && mv->var.first == f) return &m->op;
    }
  }
  return nullptr;
}

// The class is written at the depths 0 to 2, where the program frame puts it.
CodeLines PregelPlusGenerator::ggMsgCombiner(int, const std::string& progName,
                                             const IRMsgStruct& msg,
                                             const IRPhaseCompute& states) const {
  CodeLines out{putDepth(0, "class Combiner_" + progName + ": public Combiner<MsgData>"),
                putDepth(0, "{"), putDepth(0, "public:"),
                putDepth(1, "virtual void combine(MsgData& old, const MsgData& neu)")};
  CodeLines body;
  for (const IRTypedName& field : msg.fieldList) {
    const IRAggOp* op = messageFoldOperator(field.first, states);
    if (op == nullptr) {
      throw InternalError("no receive statement folds the message field " + field.first);
    }
    body.push_back(putDS(2, combcond(*op, field.first)));
  }
  appendLines(out, ggPutCBracket(1, body));
  out.push_back(putDepth(0, "};"));
  return out;
}

}  // namespace lumbra
