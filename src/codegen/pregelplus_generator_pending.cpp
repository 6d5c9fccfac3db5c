/*
 * Answers five of the generator's line-building operations by throwing InternalError. The
 * exception leaves before any CodeLines value is returned, so a caller never receives an empty or
 * partial list that could pass for valid output. The arguments are left unnamed because they play
 * no part in the result.
 */
#include "ast/error.h"
#include "codegen/pregelplus_generator.h"

namespace lumbra {

CodeLines PregelPlusGenerator::ggMsgCombiner(int, const std::string&, const IRMsgStruct&,
                                             const IRPhaseCompute&) const {
  throw InternalError("not built yet");
}
CodeLines PregelPlusGenerator::ggAggClass(int, const std::string&, const std::string&,
                                          const GenContext&) const {
  throw InternalError("not built yet");
}
CodeLines PregelPlusGenerator::ggToLine(int, const GenContext&) const {
  throw InternalError("not built yet");
}
CodeLines PregelPlusGenerator::ggOperators(int, const std::vector<OOperator>&,
                                           const std::string&,
                                           const std::vector<IRTypedName>&) const {
  throw InternalError("not built yet");
}
CodeLines PregelPlusGenerator::ggGenerateEpilogue(const std::string&, const GenContext&,
                                                  const std::string&, const std::string&,
                                                  const Option&) const {
  throw InternalError("not built yet");
}

}  // namespace lumbra
