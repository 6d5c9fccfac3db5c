/*
 * Reports a string met in code generation as a UserError.
 */
#include "codegen/unsupported.h"

#include "ast/error.h"

namespace lumbra {

void failStrings(const std::string& what) {
  throw UserError("strings are not supported in generated code (" + what + ")");
}

}  // namespace lumbra
