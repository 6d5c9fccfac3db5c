#include "driver/process_file.h"

#include "ast/error.h"

namespace lumbra {

void processFile(const Option&, const std::string&) {
  throw UserError("compiling is not built yet");
}

}  // namespace lumbra
