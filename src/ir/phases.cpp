/*
 * Numbers the subphases inside a phase, turns the normalized links into a graph of successor
 * states, and packs that graph with the other program-wide data into the state builder's context.
 * Subphase numbers follow from group counts alone, so cutting a part into more groups shifts the
 * parts after it. processPhGraph resolves the links once; makePhaseBodyEnv then indexes the
 * result, and the nextState functions on the context answer from that index. The index describes
 * the lists as they were at that moment, so they must not change afterwards.
 */
#include "ir/phases.h"

#include "ast/show.h"

namespace lumbra {

namespace {

using Link = std::pair<std::vector<DField>, int64_t>;

// An absent part takes up no subphase numbers, so the part after it starts where the absent one
// would have.
int64_t groupCount(const std::optional<Part>& part) {
  return part ? static_cast<int64_t>(part->groups.size()) : 0;
}

// The target of a link; every link the normalized program makes has an empty field list.
int64_t targetOf(const Link& link) {
  if (!link.first.empty()) throw InternalError("a phase link with a field list");
  return link.second;
}

}  // namespace

// The reference points into the phase passed in, so that phase must outlive it.
const Part& getJudge(const NDPhase& p) {
  if (!p.judge) throw InternalError("the map/zip phase " + p.name + " has no judge part");
  return *p.judge;
}

const Part& getStep(const NDPhase& p) {
  if (!p.step) throw InternalError("the map/zip phase " + p.name + " has no step part");
  return *p.step;
}

int64_t getID_Init(const NDPhase&) { return 0; }

int64_t getID_Judge(const NDPhase& p) {
  if (isMapZipPhase(p)) return -1;
  return static_cast<int64_t>(p.init.groups.size());
}

// With two initialisation groups and one judge group, the initialisation holds subphases 0 and 1,
// the judge starts at 2 and the step at 3.
int64_t getID_Step(const NDPhase& p) {
  if (isMapZipPhase(p)) return -1;
  return static_cast<int64_t>(p.init.groups.size()) + groupCount(p.judge);
}

// Each entry holds one or two links: the first gives the state for repeating, the second the state
// for leaving. Take iteration phase 1 with links to 2 and 4, step subphase 2, and a body where 2
// leaves to 3 and 3 leaves to 1. Phase 1 then repeats into (2, 0) and leaves to (4, 0), phase 2
// leaves to (3, 0), and phase 3 leaves to (1, 2), the step of the iteration phase.
PhaseGraph processPhGraph(const std::vector<NTransition>& links,
                          const std::vector<int64_t>& iterIds, const std::vector<NDPhase>& phases) {
  const std::unordered_set<int64_t> iters(iterIds.begin(), iterIds.end());
  std::unordered_map<int64_t, const NDPhase*> phaseById;
  for (const NDPhase& p : phases) phaseById.emplace(p.id, &p);
  std::unordered_map<int64_t, const NTransition*> entryById;
  for (const NTransition& e : links) entryById.emplace(e.first, &e);

  const auto phaseOf = [&](int64_t id) -> const NDPhase& {
    const auto it = phaseById.find(id);
    if (it == phaseById.end()) throw InternalError("no phase with id " + std::to_string(id));
    return *it->second;
  };
  const auto entryOf = [&](int64_t id) -> const NTransition& {
    const auto it = entryById.find(id);
    if (it == entryById.end()) throw InternalError("no link entry for phase " + std::to_string(id));
    return *it->second;
  };
  // The last phase of an iteration phase's body: from the body's first phase along the
  // out-links, up to the phase that leads back to the iteration phase. Remembered per
  // iteration phase, so the walks stay linear in the number of phases.
  std::unordered_map<int64_t, int64_t> bodyLastOf;
  const auto bodyLast = [&](int64_t iter) {
    if (const auto it = bodyLastOf.find(iter); it != bodyLastOf.end()) return it->second;
    const NTransition& start = entryOf(iter);
    if (start.second.empty()) throw InternalError("an iteration phase without links");
    int64_t current = targetOf(start.second[0]);
    for (size_t steps = 0;; ++steps) {
      // A body passes through each link entry at most once, so more steps than entries mean the
      // walk is circling without meeting the iteration phase. Without this bound it would never
      // end.
      if (steps > links.size()) throw InternalError("an iteration body that never returns");
      const NTransition& e = entryOf(current);
      if (e.second.size() < 2) throw InternalError("an iteration body phase without out-link");
      const int64_t next = targetOf(e.second[1]);
      if (next == iter) break;
      current = next;
    }
    bodyLastOf.emplace(iter, current);
    return current;
  };

  PhaseGraph graph;
  graph.reserve(links.size());
  for (const auto& [p, ls] : links) {
    if (ls.empty() || ls.size() > 2)
      throw InternalError("phase " + std::to_string(p) + " has " + std::to_string(ls.size()) +
                          " links");
    const int64_t x = targetOf(ls[0]);
    // A phase with a single link gets phase -1 as its way out.
    const int64_t y = ls.size() == 2 ? targetOf(ls[1]) : -1;
    // An iteration phase repeats by entering its body at the first subphase. For another phase the
    // subphase is the start of its own step, which is -1 for a map/zip phase.
    const IRState in{x, iters.count(p) ? 0 : getID_Step(phaseOf(p))};
    int64_t outSub = 0;
    // Leading to an iteration phase is not enough: a phase before the loop does so too and must
    // enter at subphase 0 so that the initialisation runs. Only the last body phase comes back at
    // the step.
    if (iters.count(y) && bodyLast(y) == p) outSub = getID_Step(phaseOf(y));
    graph.push_back(PhLinks{p, in, IRState{y, outSub}});
  }
  return graph;
}

// Scans the graph on every call; the overload on the context finds the same entry by hash lookup.
IRState nextState_in(const PhaseGraph& graph, int64_t phaseId) {
  return myFind([&](const PhLinks& l) { return l.phid == phaseId; }, graph, "phase link").next_in;
}

IRState nextState_out(const PhaseGraph& graph, int64_t phaseId) {
  return myFind([&](const PhLinks& l) { return l.phid == phaseId; }, graph, "phase link").next_out;
}

// The newline keeps the two parts apart. Without it, name "a" with type text "bc" and name "ab"
// with type text "c" would share a key.
std::string typedNameKey(const IRTypedName& n) { return n.first + '\n' + show(n.second); }

MakePhaseBodyEnv makePhaseBodyEnv(std::string progName, std::vector<int64_t> iterIds,
                                  PhaseGraph graph, std::vector<IRTypeDecl> typeDecls,
                                  IRVertexStruct vertex, std::vector<IRConstant> constants,
                                  std::vector<IRTypedName> interstepVars) {
  // The index has to be filled before the return statement moves the lists away. It holds copies
  // of the names and types, so the moves do not affect it.
  auto index = std::make_shared<EnvIndex>();
  for (const IROwnedField& f : vertex.singleFields)
    index->singleFieldsByName[f.first.first].push_back(f.first);
  for (const IROwnedField& f : vertex.doubledFields)
    index->doubledFieldByName.emplace(f.first.first, f.first);
  // Positions are stored rather than pointers, because the graph is moved into the context
  // afterwards.
  for (size_t i = 0; i < graph.size(); ++i) index->linksByPhase.emplace(graph[i].phid, i);
  for (const IRConstant& c : constants) index->constantKeys.insert(typedNameKey(c.var));
  return MakePhaseBodyEnv{std::move(progName),    std::move(iterIds),   std::move(graph),
                          std::move(typeDecls),   std::move(vertex),    std::move(constants),
                          std::move(interstepVars), 0,                  "dummy",
                          std::move(index)};
}

// The position found is used directly on _phgraph, so the graph and the index must come from the
// same makePhaseBodyEnv call.
IRState nextState_in(const MakePhaseBodyEnv& env, int64_t phaseId) {
  const auto it = env.index->linksByPhase.find(phaseId);
  if (it == env.index->linksByPhase.end())
    throw InternalError("no phase link for " + std::to_string(phaseId));
  return env._phgraph[it->second].next_in;
}

IRState nextState_out(const MakePhaseBodyEnv& env, int64_t phaseId) {
  const auto it = env.index->linksByPhase.find(phaseId);
  if (it == env.index->linksByPhase.end())
    throw InternalError("no phase link for " + std::to_string(phaseId));
  return env._phgraph[it->second].next_out;
}

}  // namespace lumbra
