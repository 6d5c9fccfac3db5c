#pragma once
// The normalized program: one vertex-centric loop of numbered phases over a merged vertex
// record, handed from normalization to code generation.
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ast/options.h"
#include "ast/tree.h"
#include "normalize/graph_var_env.h"
#include "normalize/pipeline.h"

namespace lumbra {

// (id, name, init, step, judge) of one phase.
using NPhase = std::tuple<int64_t, std::string, DDefVertComp, DDefVertComp, DDefVertComp>;
// (phase id, targets): the stay target first, then the next target when there is one. The
// field lists are always empty.
using NTransition = std::pair<int64_t, std::vector<std::pair<std::vector<DField>, int64_t>>>;

struct DNormalized {
  std::string progName;
  std::vector<int64_t> iterPhaseIds;  // newest first
  std::vector<DRecordSpec> records;   // the program's own record declarations
  // The merged vertex record, and per field the id of the phase owning it, or -1.
  std::pair<DRecordSpec, std::vector<int64_t>> mergedRecord;
  std::vector<NPhase> phases;  // in id order
  std::vector<NTransition> transitions;
  std::vector<int64_t> initPhases;  // exactly one id
  std::vector<DSmplDef> globalDefs;
  LUMBRA_NODE(DNormalized, progName, iterPhaseIds, records, mergedRecord, phases, transitions,
              initPhases, globalDefs)
};

// Runs the whole normalization pipeline and builds the normalized program of its result.
DNormalized normalizationAllP(const DProgramSpec& program, const Option& options);

// The normalized program of a stage-11 program and the counter after stage 9.
DNormalized makeNormalizedData(const NormResult& normalized);
// The same from the program and the final state of its graph-variable extraction.
DNormalized makeNormalizedDataFrom(const DProgramSpec& program, const DEnvGV& env);

// A type term as a declared type; every node annotated with the term it was made from.
DType buildTypeAST(const DTypeTerm& t);

bool isSmplDef(const DGroundDef& d);

}  // namespace lumbra
