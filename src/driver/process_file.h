#pragma once
// Compiling one source file with the options of the run.
#include <string>

#include "ast/options.h"

namespace lumbra {

// Compiles every program of the file `fileName` and writes its output files.
void processFile(const Option& options, const std::string& fileName);

}  // namespace lumbra
