#pragma once
// The classified phases of a normalized program, their parts cut into superstep groups, the
// numbering of their states, the phase graph, and the context the state builder carries.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ast/error.h"
#include "ast/tree.h"
#include "ir/ir.h"
#include "normalize/normalized.h"

namespace lumbra {

// The definitions of one superstep group, in definition order.
using Group = std::vector<DSmplDef>;

// A vertex computation's result expression and its local definitions cut into groups.
struct Part {
  DExpr body;
  std::vector<Group> groups;
};

enum class PhaseKind {
  MapZip,  // one computation without a loop: graph map, zip or copy
  Iter,    // a giter phase
  Lumbra,  // a loop that repeats its step until its judge holds
};

// One phase after classification. A map/zip phase keeps only its initialisation part.
struct NDPhase {
  PhaseKind kind;
  int64_t id;
  std::string name;
  Part init;
  std::optional<Part> judge;
  std::optional<Part> step;
};

inline int64_t getPhaseID(const NDPhase& p) { return p.id; }
inline const std::string& getPhaseName(const NDPhase& p) { return p.name; }
inline bool isMapZipPhase(const NDPhase& p) { return p.kind == PhaseKind::MapZip; }
inline const Part& getInit(const NDPhase& p) { return p.init; }
const Part& getJudge(const NDPhase& p);
const Part& getStep(const NDPhase& p);
// The first subphase of each part: the initialisation groups come first, then the judge
// groups, then the step groups; -1 for the parts a map/zip phase does not have.
int64_t getID_Init(const NDPhase& p);
int64_t getID_Judge(const NDPhase& p);
int64_t getID_Step(const NDPhase& p);

// One phase's place in the phase graph.
struct PhLinks {
  int64_t phid;
  IRState next_in;   // where the computation goes on when the phase's loop repeats
  IRState next_out;  // where it goes on when the phase is finished
  bool operator==(const PhLinks&) const = default;
};
using PhaseGraph = std::vector<PhLinks>;

PhaseGraph processPhGraph(const std::vector<NTransition>& links,
                          const std::vector<int64_t>& iterIds, const std::vector<NDPhase>& phases);
// The links of the first entry for the phase id.
IRState nextState_in(const PhaseGraph& graph, int64_t phaseId);
IRState nextState_out(const PhaseGraph& graph, int64_t phaseId);

// The first element for which the predicate holds; the caller guarantees that one exists.
template <class T, class Pred>
const T& myFind(Pred pred, const std::vector<T>& list, const char* what) {
  for (const T& x : list)
    if (pred(x)) return x;
  throw InternalError(std::string("nothing found: ") + what);
}

// A phase with its two decisions: communication elimination and vote-to-halt.
// The two decisions taken for a phase: communication elimination and vote-to-halt.
struct PhaseChoices {
  bool canEc = false;
  bool canVH = false;
};

struct ClassifiedPhase {
  NDPhase phase;
  bool canEc = false;
  bool canVH = false;
};

// Lookups derived once from the program-wide fields of the context, so that the builders
// stay linear in the size of the program.
struct EnvIndex {
  std::unordered_map<std::string, std::vector<IRTypedName>> singleFieldsByName;
  std::unordered_map<std::string, IRTypedName> doubledFieldByName;  // the first of each name
  std::unordered_map<int64_t, size_t> linksByPhase;  // the first entry of each phase id
  std::unordered_set<std::string> constantKeys;      // typedNameKey of every constant
};

// The program-wide context of the state builder; the last two fields name the phase being
// translated. Every field is shared, so the copy made per phase costs nothing.
struct MakePhaseBodyEnv {
  std::string _progname;
  List<int64_t> _iterinfo;
  List<PhLinks> _phgraph;
  List<IRTypeDecl> _typedecl;
  IRVertexStruct _vertexStruct;
  List<IRConstant> _constants;
  List<IRTypedName> _interstepVar;
  int64_t _phid = 0;
  std::string _phlabel = "dummy";
  std::shared_ptr<const EnvIndex> index;
};

MakePhaseBodyEnv makePhaseBodyEnv(std::string progName, std::vector<int64_t> iterIds,
                                  PhaseGraph graph, std::vector<IRTypeDecl> typeDecls,
                                  IRVertexStruct vertex, std::vector<IRConstant> constants,
                                  std::vector<IRTypedName> interstepVars);
IRState nextState_in(const MakePhaseBodyEnv& env, int64_t phaseId);
IRState nextState_out(const MakePhaseBodyEnv& env, int64_t phaseId);

// A key that tells typed names apart exactly when they differ in name or type.
std::string typedNameKey(const IRTypedName& n);

}  // namespace lumbra
