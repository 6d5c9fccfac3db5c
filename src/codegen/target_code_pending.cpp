/*
 * Defines targetCodeLines so that every call throws InternalError.
 */
#include "ast/error.h"
#include "codegen/target_code.h"

namespace lumbra {

CodeLines targetCodeLines(TargetSystem, const Option&, const IRProg&) {
  throw InternalError("not built yet");
}

}  // namespace lumbra
