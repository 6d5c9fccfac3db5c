/*
 * Stands in for the translation: each call throws InternalError, whatever the input.
 */
#include "ast/error.h"
#include "ir/gen_ir.h"

namespace lumbra {

IRProg genIR(const GenIRFlags&, const std::vector<SolverResult>&, const DNormalized&) {
  throw InternalError("not built yet");
}

}  // namespace lumbra
