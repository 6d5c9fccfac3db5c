#include "driver/process_file.h"

#include <cstdint>
#include <limits>
#include <optional>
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
#include "smt/solver_checks.h"
#include "smt/step_functions.h"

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

// One program on its way through the file: type-checked and its step functions collected
// when first needed, and its results of the two solver phases.
struct ProgramRun {
  const ParsedProgram* parsed;
  bool elimId;  // -oei: identity-send elimination before the type check
  std::optional<DProgramSpec> typed;
  std::optional<std::vector<StepFunction>> steps;
  std::optional<PhaseResult> commElim, voteHalt;

  const DProgramSpec& program() {
    if (!typed) {
      const DProgramSpec converted = convertParsed(*parsed);
      typed = typing0(elimId ? transIdElim(converted) : converted).first;
    }
    return *typed;
  }
  const std::vector<StepFunction>& stepFunctions() {
    if (!steps) steps = collectVCStepfns(program());
    return *steps;
  }
};

bool isFixpoint(const StepFunction& step) { return step.term.is<DTermF>(); }

// The solver phases that run the solver, each over every program of the file in order:
// communication elimination first, then vote-to-halt.
void runSolverPhases(std::vector<ProgramRun>& runs, const Option& options) {
  if (!options.useSmt) return;
  if (options.elimCommOpt)
    for (ProgramRun& run : runs)
      run.commElim = applySMTOpt(
          "elimCommOpt", options, [](const StepFunction&) { return true; }, commElimGenerator(),
          run.stepFunctions(), run.program());
  if (options.useV2HOpt)
    for (ProgramRun& run : runs)
      run.voteHalt = applySMTOpt("voteToHaltOpt", options, isFixpoint, voteHaltGenerator(),
                                 run.stepFunctions(), run.program());
}

// The program's solver results: empty without -smt; a phase not asked for proves nothing.
std::vector<SolverResult> solverResultsOf(ProgramRun& run, const Option& options) {
  if (!options.useSmt) return {};
  const PhaseResult commElim = run.commElim ? *run.commElim : notProved(run.stepFunctions());
  const PhaseResult voteHalt = run.voteHalt ? *run.voteHalt : notProved(run.stepFunctions());
  return solverResults(commElim, voteHalt);
}

// The output of one type-checked program at the requested level; code generation reads
// the solver results.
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
  std::vector<ProgramRun> runs;
  for (const ParsedProgram& parsed : programs)
    runs.push_back({&parsed, options.elimIdOpt, {}, {}, {}, {}});
  runSolverPhases(runs, options);
  const Level level = readLevel(options);
  // A dump has no file name of its own; say so before anything of the file is written.
  if (level.magnitude > numNormStages - 1) requireDumpOutputName(options);
  for (ProgramRun& run : runs) {
    const std::vector<SolverResult> results = solverResultsOf(run, options);
    for (const auto& [name, text] : outputOf(run.program(), level, options, results))
      writeOutputFile(name, text, inputs);
    // Nothing reads a program again once its output is written; freeing it keeps the heap,
    // and so every later allocation, independent of the number of programs before it.
    run.typed.reset();
    run.steps.reset();
    run.commElim.reset();
    run.voteHalt.reset();
  }
}

}  // namespace lumbra
