// What the Pregel+ target refuses, decided on the IR before any text is built, so that an
// error or a warning names the program and the construct rather than generated code.
#include <string>

#include "ast/error.h"
#include "codegen/pregelplus_parts.h"

namespace lumbra {

namespace {

// needAgg is a C++ int and each global aggregation owns one bit of it; the sign bit is
// left alone so that every bit text stays a positive int literal.
constexpr size_t kMaxGlobalAggregations = 31;

}  // namespace

void checkPregelPlusProg(const IRProg& prog) {
  const auto& fields = prog.aggStruct.fieldList;
  for (const auto& [var, op] : fields.vec()) {
    if (op.is<IRAggChoice>()) {
      throw UserError("program " + prog.name +
                      ": a random choice over all vertices (random [ ... | u <- g ]) is not "
                      "supported by the Pregel+ target");
    }
    if (op.is<IRTupledAgg>()) {
      throw InternalError("tupled global aggregation " + var.first + " in program " +
                          prog.name);
    }
  }
  if (fields.size() > kMaxGlobalAggregations) {
    throw UserError("program " + prog.name + ": the Pregel+ target supports at most " +
                    std::to_string(kMaxGlobalAggregations) +
                    " aggregations over all vertices (termination tests included); this "
                    "program has " +
                    std::to_string(fields.size()));
  }
}

std::string combinerRefusal(const IRMsgStruct& msg, const List<std::string>& multiSendNames,
                            const IRPhaseCompute& states) {
  if (!multiSendNames.empty()) {
    return "sends that share a transition block are told apart by message tags, which a "
           "combiner would mix";
  }
  for (const IRTypedName& field : msg.fieldList) {
    const IRAggOp* op = messageFoldOperator(field.first, states);
    if (op == nullptr) {
      throw InternalError("no receive statement folds the message field " + field.first);
    }
    if (op->is<IRAggChoice>()) {
      return "the message field " + field.first +
             " is folded by a random choice, which cannot be merged field by field";
    }
    if (op->is<IRTupledAgg>()) {
      return "the message field " + field.first +
             " is folded by a tupled operator, which cannot be merged field by field";
    }
  }
  return "";
}

Option prepareForPregelPlus(const IRProg& prog, const Option& options, std::ostream& warnings) {
  checkPregelPlusProg(prog);
  if (!options.useMsgCombOpt) return options;
  const std::string reason = combinerRefusal(prog.msgStruct, prog.multiSendNames, prog.compute);
  if (reason.empty()) return options;
  warnings << "lumbra: warning: -omc is not used for program " << prog.name << ": " << reason
           << "\n";
  Option without = options;
  without.useMsgCombOpt = false;
  return without;
}

}  // namespace lumbra
