#pragma once
// The state of graph-variable extraction: the chains of phases under construction, the
// chains saved for graph functions, and what building a phase's computations needs.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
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

// The program's ground definitions with an index by the name each binds first: every phase
// looks its functions up by name, as a search from the front would find them.
class GroundDefs {
 public:
  GroundDefs() = default;
  // Implicit: a list reads as the definitions it holds. The program's list is shared.
  GroundDefs(List<DGroundDef> defs);
  GroundDefs(std::vector<DGroundDef> defs) : GroundDefs(List<DGroundDef>(std::move(defs))) {}

  // The first definition binding the name first, or null.
  const DGroundDef* find(const std::string& name) const;
  // The first graph function of that name, or null.
  const DDefGraphFun* findGraphFun(const std::string& name) const;

  bool empty() const { return defs_.empty(); }
  void clear();
  List<DGroundDef>::const_iterator begin() const { return defs_.begin(); }
  List<DGroundDef>::const_iterator end() const { return defs_.end(); }

 private:
  List<DGroundDef> defs_;
  std::unordered_map<std::string, size_t> first_;
  std::unordered_map<std::string, size_t> graphFun_;
  // A definition binding no name ends every search that reaches it.
  std::optional<size_t> nameless_;
};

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
  GroundDefs groundDefs;
  // Graph over the input's vertex and edge type.
  DTypeTerm inputGraphType;
  // The vertex type of every graph variable and graph-function parameter met, newest first.
  VertexTypes typeInfoOf;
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

inline const GroundDefs& getDefs(const DEnvGV& env) { return env.groundDefs; }
inline const VertexTypes& getTypeInfo(const DEnvGV& env) { return env.typeInfoOf; }
inline const std::string& getProgName(const DEnvGV& env) { return env.theProgName; }
inline int64_t getUid(const DEnvGV& env) { return env.uniqId; }
inline void setUid(DEnvGV& env, int64_t uid) { env.uniqId = uid; }
inline const DTypeTerm& getInputGraphType(const DEnvGV& env) { return env.inputGraphType; }
inline const std::vector<DRecordSpec>& getRecordsSpecs(const DEnvGV& env) {
  return env.recordsSpecs;
}

}  // namespace lumbra
