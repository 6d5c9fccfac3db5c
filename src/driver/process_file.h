#pragma once
// Compiling one source file with the options of the run.
#include <string>

#include "ast/options.h"
#include "driver/output.h"

namespace lumbra {

// Compiles every program of the file `fileName` and writes its output files, program by
// program: a program's error surfaces only after the files of the programs before it are
// written. No output may replace one of `inputs`.
void processFile(const Option& options, const std::string& fileName, const InputFiles& inputs);

}  // namespace lumbra
