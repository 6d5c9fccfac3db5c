/*
 * Copies a program's declarations into one GenContext and numbers multi-send names in list order:
 * the second gets 102.
 */
#include "codegen/generator.h"

namespace lumbra {

GenContext makeGenContext(const IRProg& prog) {
  GenContext ctx{prog.typeDecls,  prog.vertexStruct, prog.edgeStruct, prog.msgStruct,
                 prog.aggStruct,  prog.reverseSend,  {}};
  int64_t tag = 101;
  for (const std::string& name : prog.multiSendNames) ctx.msgTagNumbers.emplace_back(name, tag++);
  return ctx;
}

}  // namespace lumbra
