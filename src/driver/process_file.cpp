#include "driver/process_file.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ast/error.h"
#include "check/typecheck.h"
#include "codegen/gen_code.h"
#include "front/parse.h"
#include "normalize/normalized.h"
#include "normalize/normalized_printer.h"
#include "normalize/pipeline.h"
#include "normalize/program_text.h"
#include "smt/id_elim.h"

namespace lumbra {

namespace {

using OutputPair = std::pair<std::string, std::string>;

// The level decides what a program's output is; it is read when the first output is due.
struct Level {
  int64_t value;
  int64_t magnitude;  // |value|, saturated for the most negative value
};

Level readLevel(const Option& options) {
  const int64_t value = normLevel(options);
  if (value == 0)
    throw UserError("normalization level 0 does not exist: use a level from 1 to 10, or above "
                    "10 (the default) to generate code");
  const int64_t magnitude =
      value == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
      : value < 0                                  ? -value
                                                   : value;
  return {value, magnitude};
}

// The output of one type-checked program at the requested level.
std::vector<OutputPair> outputOf(const DProgramSpec& typed, const Level& level,
                                 const Option& options, const std::vector<SolverResult>& results) {
  if (level.magnitude < numNormStages - 1) {
    const DProgramSpec staged = normalizationX(level.magnitude + 2, typed, options).program;
    return {level.value >= 0 ? ppprintStrP(level.magnitude, staged)
                             : pptprintStrP(level.magnitude, staged)};
  }
  if (level.magnitude == numNormStages - 1) return {printNStrP(normalizationAllP(typed, options))};
  return genCodeP(typed, [&] { return normalizationAllP(typed, options); }, options, results);
}

}  // namespace

void processFile(const Option& options, const std::string& fileName, const InputFiles& inputs) {
  const std::vector<ParsedProgram> programs = parseFilePP(fileName);
  if (options.useSmt) throw UserError("the solver checks (-smt) are not built yet");
  const Level level = readLevel(options);
  // A dump has no file name of its own; say so before anything of the file is written.
  if (level.magnitude > numNormStages - 1) requireDumpOutputName(options);
  // The solver results of each program, in program order; empty without the solver checks.
  const std::vector<std::vector<SolverResult>> results(programs.size());
  for (size_t k = 0; k < programs.size(); ++k) {
    const DProgramSpec converted = convertParsed(programs[k]);
    const DProgramSpec typed =
        typing0(options.elimIdOpt ? transIdElim(converted) : converted).first;
    for (const auto& [name, text] : outputOf(typed, level, options, results[k]))
      writeOutputFile(name, text, inputs);
  }
}

}  // namespace lumbra
