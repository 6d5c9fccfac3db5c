/*
 * Turns the final state of graph-variable extraction into the normalized program. The newest-first
 * chain is reversed so that a phase's position becomes its id, and the names used by iterations,
 * transitions and the start phase are resolved to those ids. The merged record is laid out from
 * the same chain, and each phase's computations go through sortWithCurr before they are stored.
 */
#include "normalize/normalized.h"

#include <algorithm>
#include <unordered_map>

#include "ast/access.h"
#include "ast/error.h"
#include "ast/show.h"
#include "normalize/extract_graph_vars.h"
#include "normalize/graph_access.h"
#include "normalize/merged_record.h"
#include "normalize/pipeline.h"
#include "normalize/sort_with_curr.h"

namespace lumbra {

namespace {

// The program's phases, oldest first: a phase's id is its position.
using Phases = std::vector<const PhaseEntry*>;
// The id of the first phase of each name.
using PhaseIds = std::unordered_map<std::string, int64_t>;

std::pair<DRecordSpec, std::vector<int64_t>> mergedRecord(const std::string& p, const Phases& chain,
                                                          const std::vector<std::string>& iters);
int64_t phaseId(const PhaseIds& ids, const std::string& name);

}  // namespace

DNormalized normalizationAllP(const DProgramSpec& program, const Option& options) {
  return makeNormalizedData(normalization(program, options));
}

DNormalized makeNormalizedData(const NormResult& normalized) {
  return makeNormalizedDataFrom(normalized.program,
                                runExtractGV(normalized.program, normalized.counter));
}

DNormalized makeNormalizedDataFrom(const DProgramSpec& program, const DEnvGV& env) {
  if (env.vars.empty()) throw InternalError("extraction left no chain of phases");
  const Chain& newestFirst = env.vars.front();
  const Phases chain = [&] {
    Phases oldestFirst;
    oldestFirst.reserve(newestFirst.size());
    // The pointers refer to entries inside env, so env has to stay alive and unchanged while chain
    // is in use.
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
      oldestFirst.push_back(&*it);
    return oldestFirst;
  }();
  PhaseIds ids;
  ids.reserve(chain.size());
  // emplace keeps the first id when a name occurs twice.
  for (size_t i = 0; i < chain.size(); ++i) ids.emplace(chain[i]->name, static_cast<int64_t>(i));
  const std::string p = getName(program.prog.name);

  DNormalized out{p, {}, program.records, {}, {}, {}, {}, {}};
  for (const std::string& iter : env.iters) out.iterPhaseIds.push_back(phaseId(ids, iter));
  out.mergedRecord = mergedRecord(p, chain, env.iters);

  RecordFieldTable table;
  for (const DRecordSpec& r : program.records) table.push_back(extractFields(r));
  out.phases.reserve(chain.size());
  for (size_t i = 0; i < chain.size(); ++i) {
    const PhaseEntry& e = *chain[i];
    // The two paths name the halves of the phase's data field: init and step are sorted against
    // the value in _snd, judge against the ended flag in _fst.
    const OwnValuePath value{mkField(e.name), "_snd"};
    const OwnValuePath ended{mkField(e.name), "_fst"};
    out.phases.emplace_back(static_cast<int64_t>(i), e.name,
                            sortWithCurr(table, value, e.functions.init),
                            sortWithCurr(table, value, e.functions.step),
                            sortWithCurr(table, ended, e.functions.judge));
  }

  out.transitions.reserve(chain.size());
  for (const PhaseEntry* e : chain) {
    // Targets are told apart by position: stay is at 0 and next at 1. An empty next must be left
    // out, because phaseId throws on a name that is no phase.
    NTransition t{phaseId(ids, e->name), {{{}, phaseId(ids, e->stay)}}};
    if (!e->next.empty()) t.second.push_back({{}, phaseId(ids, e->next)});
    out.transitions.push_back(std::move(t));
  }

  // Without a graph variable outside graph functions there is no phase to start in.
  if (!env.initVar) throw UserError("something wrong");
  out.initPhases = {phaseId(ids, *env.initVar)};

  for (const DGroundDef& d : program.prog.defs)
    if (isSmplDef(d)) out.globalDefs.push_back(d.as<DGDefSmpl>().def);
  return out;
}

// Parameters are converted before the constructor's name is looked at, so a type variable at any
// depth throws. The four basic names are recognised only without parameters; other constructors,
// apart from the tuple, become records with their parameters kept.
DType buildTypeAST(const DTypeTerm& t) {
  const Ann ann = DASTData{t, {}};
  if (t.is<DTypeVar>()) throw UserError("Unknown situation in buildTypeAST: " + show(t));
  const DTypeCon& c = t.as<DTypeCon>();
  std::vector<DType> params;
  for (const DTypeTerm& param : c.params) params.push_back(buildTypeAST(param));
  if (c.name == "(,)") return DTTuple{std::move(params), ann};
  if (c.params.empty()) {
    if (c.name == "Bool") return DTBool{ann};
    if (c.name == "Double") return DTDouble{ann};
    if (c.name == "Int") return DTInt{ann};
    if (c.name == "String") return DTString{ann};
  }
  return DTRecord{DConstructor{c.name, ann}, std::move(params), ann};
}

bool isSmplDef(const DGroundDef& d) { return d.is<DGDefSmpl>(); }

namespace {

int64_t phaseId(const PhaseIds& ids, const std::string& name) {
  const auto it = ids.find(name);
  if (it == ids.end()) throw InternalError(name + " is no phase of the program");
  return it->second;
}

// phase_p, step_p, data_x of every phase x, step_x of every iteration phase x; each data
// field is owned by its phase.
std::pair<DRecordSpec, std::vector<int64_t>> mergedRecord(const std::string& p, const Phases& chain,
                                                          const std::vector<std::string>& iters) {
  const Ann intAnn = DASTData{typeDTInt(), {}};
  const Ann recordAnn = DASTData{newDataType(p), {}};
  DRecordSpec record{DConstructor{newDataTypeName(p), recordAnn}, {}, recordAnn};
  std::vector<int64_t> owners;
  const auto counter = [&](const std::string& name) {
    record.fieldTypes.emplace_back(DField{name, intAnn}, DTInt{intAnn});
    owners.push_back(-1);
  };
  // These two counters have to come first: the printer fills the merged record by position, with
  // the phase and the step ahead of the rest.
  counter(fieldPhase(p));
  counter(fieldStep(p));
  for (size_t i = 0; i < chain.size(); ++i) {
    const DTypeTerm& t = chain[i]->vertexType;
    // The field name is annotated with the vertex type alone, while the declared type is the pair
    // of Bool and that vertex type.
    record.fieldTypes.emplace_back(DField{mkField(chain[i]->name), DASTData{t, {}}},
                                   buildTypeAST(typePair({typeDTBool(), t})));
    owners.push_back(static_cast<int64_t>(i));
  }
  // Keeps the order of iters, which is also the order of iterPhaseIds, so the step values printed
  // in that order land in the right fields.
  for (const std::string& iter : iters) counter(mkStep(iter));
  return {std::move(record), std::move(owners)};
}

}  // namespace

}  // namespace lumbra
