/*
 * Runs a program through the normalization stages from 3 upwards, in a fixed order held in a
 * table. Stages pass on a program together with a counter for fresh names, and those that draw no
 * names hand the counter on unchanged. Stage 3 has to come first because it replaces the
 * annotations with the DASTData form. Callers can run the whole sequence, stop after a chosen
 * stage, or apply one stage to a state they hold.
 */
#include "normalize/pipeline.h"

#include <array>
#include <string>

#include "ast/access.h"
#include "ast/error.h"
#include "check/infer.h"
#include "check/scope.h"
#include "check/typecheck.h"
#include "normalize/fix_input_graph_type.h"
#include "normalize/output_graph_var.h"
#include "normalize/zip_moving.h"
#include "passes/aggregator_extraction.h"
#include "passes/dependency.h"
#include "passes/inlining.h"
#include "passes/record_output.h"
#include "passes/type_instantiation.h"

namespace lumbra {

namespace {

using Stage = NormResult (*)(NormResult, const Option&);

// Stage 3: rename apart and order, type-check again, and annotate with DASTData.
NormResult scopeAndTypes(NormResult in, const Option&) {
  // Numbering starts at 1024 here, the same value normalizationX puts in its first state; the
  // incoming counter is not read.
  const auto [renamed, counter] = dependencyC(1024, in.program);
  const DProgramSpec typed = typing(renamed);
  const DProgramSpec annotated = mapData(
      [](const Ann& a) -> Ann {
        // The annotation must be a pair whose second part is again a pair starting with a list of
        // strings. Any other shape makes std::get throw, so this mapping fits only the output of
        // typing above.
        const auto& outer = std::get<AnnPair>(a.v);
        const auto& inner = std::get<AnnPair>(outer.second->v);
        return DASTData{getTypeP(a), std::get<std::vector<std::string>>(inner.first->v)};
      },
      typed);
  return {annotated, counter};
}

NormResult inlining(NormResult in, const Option&) {
  auto [program, counter] = runInlining(in.program, in.counter);
  return {std::move(program), counter};
}

NormResult aggregators(NormResult in, const Option&) {
  auto [program, counter] = aggExtraction(in.program, in.counter);
  return {std::move(program), counter};
}

NormResult inputGraphType(NormResult in, const Option&) {
  return {fixInputGraphType(in.program), in.counter};
}

NormResult typeInstantiation(NormResult in, const Option&) {
  auto [program, counter] = runTypeInstantiation(in.program, in.counter);
  return {std::move(program), counter};
}

NormResult outputGraphVar(NormResult in, const Option&) {
  auto [program, counter] = makeOutputGraphVar(in.program, in.counter);
  return {std::move(program), counter};
}

NormResult recordOutput(NormResult in, const Option&) {
  auto [program, counter] = normalizeVertCompRecordOutputExp(in.program, in.counter);
  return {std::move(program), counter};
}

NormResult dependencies(NormResult in, const Option&) {
  return {computeDependency(in.program), in.counter};
}

NormResult zipMoving(NormResult in, const Option& options) {
  // With the option off the stage still exists but returns its input, so stage numbers do not
  // shift.
  if (!options.zipOpt) return in;
  return {moveGZipsToGMaps(in.program), in.counter};
}

// Stage k is kStages[k - 3].
constexpr std::array<Stage, 9> kStages = {
    scopeAndTypes,      // 3
    inlining,           // 4
    aggregators,        // 5
    inputGraphType,     // 6
    typeInstantiation,  // 7
    outputGraphVar,     // 8
    recordOutput,       // 9
    dependencies,       // 10
    zipMoving,          // 11
};

}  // namespace

NormResult normalizationX(int64_t stage, const DProgramSpec& program, const Option& options) {
  if (stage < 3 || stage > numNormStages)
    throw UserError("there is no normalization stage " + std::to_string(stage) +
                    " (levels run from 1 to 10)");
  NormResult state{program, 1024};
  // A stage of 5 runs 3, 4 and 5, each on the state left by the one before.
  for (int64_t k = 3; k <= stage; ++k) state = normalizationStage(k, std::move(state), options);
  return state;
}

NormResult normalizationStage(int64_t stage, NormResult in, const Option& options) {
  // Stage 3 maps to index 0 and stage 11 to index 8, the last entry, so numNormStages must not
  // exceed 11.
  if (stage < 3 || stage > numNormStages)
    throw InternalError("there is no normalization stage " + std::to_string(stage));
  return kStages[stage - 3](std::move(in), options);
}

NormResult normalization(const DProgramSpec& program, const Option& options) {
  return normalizationX(numNormStages, program, options);
}

}  // namespace lumbra
