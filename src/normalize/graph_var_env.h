#pragma once
// The state of graph-variable extraction: the chains of phases under construction, the
// chains saved for graph functions, and what building a phase's computations needs.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ast/tree.h"
#include "normalize/merged_record.h"

namespace lumbra {

// The computations of one phase: init (first superstep), step (every later one) and judge
// (whether the phase has ended).
struct VCTriple {
  DDefVertComp init;
  DDefVertComp step;
  DDefVertComp judge;
  bool operator==(const VCTriple&) const = default;
};

struct PhaseEntry {
  std::string name;      // the graph variable
  DTypeTerm vertexType;  // its vertex type
  std::string next;      // the phase after this one has ended; "" when none is known
  std::string stay;      // the phase entered while this one has not ended
  VCTriple functions;
  bool operator==(const PhaseEntry&) const = default;
};

// Newest phase first. A deque, since every new phase goes in front.
using Chain = std::deque<PhaseEntry>;

struct DEnvGV {
  // Chains under construction, the current one first.
  std::vector<Chain> vars;
  // The variables defined by an iteration, newest first.
  std::vector<std::string> iters;
  // Saved chains of graph functions, by function name, newest first.
  std::vector<std::pair<std::string, Chain>> loops;
  // The first variable added to the program's own chain.
  std::optional<std::string> initVar;
  // The program's ground definitions, for looking up functions by name.
  std::vector<DGroundDef> groundDefs;
  // Graph over the input's vertex and edge type.
  DTypeTerm inputGraphType;
  // The vertex type of every graph variable and graph-function parameter met, newest first.
  TypeList typeInfoOf;
  std::string theProgName;
  // Numbers fresh names and type variables alike.
  int64_t uniqId;
  std::vector<DRecordSpec> recordsSpecs;
};

void newVarChain(DEnvGV& env);
Chain popVarChain(DEnvGV& env);
void saveChain(DEnvGV& env, const std::string& graphFun, Chain chain);
void removeChain(DEnvGV& env, const std::string& graphFun);
// The chain saved under the name; every entry of that name is dropped.
std::optional<Chain> findChain(DEnvGV& env, const std::string& graphFun);
std::optional<Chain> popChain(DEnvGV& env, const std::string& graphFun);
void addIter(DEnvGV& env, const std::string& var);
void addTypeInfo(DEnvGV& env, const std::string& name, const DTypeTerm& type);

inline const std::string& nameOf(const PhaseEntry& entry) { return entry.name; }

inline const std::vector<DGroundDef>& getDefs(const DEnvGV& env) { return env.groundDefs; }
inline const TypeList& getTypeInfo(const DEnvGV& env) { return env.typeInfoOf; }
inline const std::string& getProgName(const DEnvGV& env) { return env.theProgName; }
inline int64_t getUid(const DEnvGV& env) { return env.uniqId; }
inline void setUid(DEnvGV& env, int64_t uid) { env.uniqId = uid; }
inline const DTypeTerm& getInputGraphType(const DEnvGV& env) { return env.inputGraphType; }
inline const std::vector<DRecordSpec>& getRecordsSpecs(const DEnvGV& env) {
  return env.recordsSpecs;
}

}  // namespace lumbra
