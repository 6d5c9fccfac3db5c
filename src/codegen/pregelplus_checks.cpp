// Whether the message combiner of -omc applies, decided on the IR before any text is
// built, so that the warning names the program and the combiner class and the run
// function's combiner lines are left out together.
#include <string>

#include "ast/error.h"
#include "codegen/checks.h"
#include "codegen/pregelplus_generator.h"
#include "codegen/pregelplus_parts.h"

namespace lumbra {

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
  checkGenerable(PregelPlusGenerator(), prog);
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
