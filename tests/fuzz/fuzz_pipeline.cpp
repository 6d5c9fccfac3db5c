// The whole compiler on one source text: every program of it type-checked, printed at every
// normalization level, translated to the IR, generated for both targets, dumped three ways,
// and its solver scripts written (the solver itself never runs).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ast/options.h"
#include "check/typecheck.h"
#include "codegen/gen_code.h"
#include "front/parse.h"
#include "fuzz_outcome.h"
#include "normalize/normalized.h"
#include "normalize/normalized_printer.h"
#include "normalize/pipeline.h"
#include "normalize/program_text.h"
#include "smt/comm_elim_script.h"
#include "smt/id_elim.h"
#include "smt/step_functions.h"
#include "smt/unsupported.h"
#include "smt/vote_halt_script.h"

namespace lumbra {
namespace {

// A script the solver scripts cannot express is a valid answer, as in the driver.
template <class F>
void scriptOf(F&& make) {
  try {
    (void)make();
  } catch (const ScriptUnsupported&) {
  }
}

void solverScripts(const DProgramSpec& typed) {
  for (const StepFunction& step : collectVCStepfns(typed)) {
    scriptOf([&] { return genCommElimSpec(typed.prog.defs, step); });
    scriptOf([&] { return genInactivateSpec(typed.prog.defs, step); });
  }
}

// Inlining may multiply a program's size, exponentially in the length of a chain of calls;
// past this many characters of inlined program text the later stages are skipped, so that
// every input stays quick.
constexpr size_t kMaxInlinedText = 64 * 1024;
constexpr int64_t kInliningStage = 4;

// The program normalized, the stages run once each, and printed at every level when `print`;
// nothing when inlining made it too large.
std::optional<DNormalized> normalized(const DProgramSpec& typed, const Option& options,
                                      bool print) {
  NormResult state{typed, 1024};
  for (int64_t stage = 3; stage <= numNormStages; ++stage) {
    state = normalizationStage(stage, std::move(state), options);
    const int64_t level = stage - 2;
    const bool printed = print && level < numNormStages - 1;
    if (printed) (void)pptprintStrP(level, state.program);
    if (printed || stage == kInliningStage) {
      if (ppprintStrP(level, state.program).second.size() > kMaxInlinedText) return {};
    }
  }
  DNormalized normalized = makeNormalizedData(state);
  if (print) (void)printNStrP(normalized);
  return normalized;
}

// Code generation and the dumps, each mode on its own so that one mode's user error does
// not hide another mode's fault.
void outputs(const DProgramSpec& typed, const DNormalized& normalized, Option options,
             const std::vector<SolverResult>& results) {
  options.outputFile = "out";
  for (TargetSystem mode : {TargetSystem::Giraph, TargetSystem::PregelPlus, TargetSystem::IROnly,
                            TargetSystem::NASTOnly, TargetSystem::ASTOnly}) {
    options.genMode = mode;
    fuzz::userErrorEnds([&] { (void)genCode(typed, normalized, options, results); });
  }
}

void program(const ParsedProgram& parsed) {
  const DProgramSpec converted = convertParsed(parsed);
  const DProgramSpec typed = typing0(converted).first;
  const Option plain = defaultOpt();
  fuzz::userErrorEnds([&] { solverScripts(typed); });
  fuzz::userErrorEnds([&] {
    if (const std::optional<DNormalized> n = normalized(typed, plain, true))
      outputs(typed, *n, plain, {});
  });

  // Every optimisation the translation knows, the solver's ones taken as proved for every
  // step function, on the program after identity-send elimination.
  fuzz::userErrorEnds([&] {
    Option all = defaultOpt();
    all.zipOpt = all.elimCommOpt = all.useV2HOpt = all.useMsgCombOpt = all.elimIdOpt = true;
    const DProgramSpec typedId = typing0(transIdElim(converted)).first;
    const std::optional<DNormalized> n = normalized(typedId, all, false);
    if (!n) return;
    outputs(typedId, *n, all, {});
    std::vector<SolverResult> proved;
    for (const StepFunction& step : collectVCStepfns(typedId))
      proved.push_back({step.name, true, true});
    all.useSmt = true;
    outputs(typedId, *n, all, proved);
  });
}

}  // namespace
}  // namespace lumbra

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inlining may multiply a program's size; small inputs keep every run short.
  constexpr size_t kMaxInput = 4 * 1024;
  if (size > kMaxInput) return -1;
  const std::string text(reinterpret_cast<const char*>(data), size);
  lumbra::fuzz::runJudged([&] {
    for (const lumbra::ParsedProgram& parsed : lumbra::parseStringPP(text))
      lumbra::fuzz::userErrorEnds([&] { lumbra::program(parsed); });
  });
  return 0;
}
