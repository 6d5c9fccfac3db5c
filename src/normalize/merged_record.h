#pragma once
// Names in the merged vertex record that every phase reads and writes, and the vertex types
// of the graph variables met so far.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ast/types.h"

namespace lumbra {

inline std::string newDataTypeName(const std::string& prog) { return "NData_" + prog; }
inline DTypeTerm newDataType(const std::string& prog) { return typeSolid(newDataTypeName(prog)); }
// The id of the phase a vertex is in.
inline std::string fieldPhase(const std::string& prog) { return "phase_" + prog; }
// Supersteps spent in the current phase.
inline std::string fieldStep(const std::string& prog) { return "step_" + prog; }
// The own step counter of an iteration phase.
inline std::string mkStep(const std::string& phase) { return "step_" + phase; }
// The (ended, value) pair of a phase.
inline std::string mkField(const std::string& phase) { return "data_" + phase; }

// (graph variable, vertex type) pairs, searched from the front.
using TypeList = std::vector<std::pair<std::string, DTypeTerm>>;

// A TypeList that can grow at both ends, with an index by name: extraction adds a type for
// every graph variable and every phase looks several up, so neither may scan or copy them.
class VertexTypes {
 public:
  using Entry = std::pair<std::string, DTypeTerm>;

  VertexTypes() = default;
  // Implicit: a list reads as the types it holds.
  VertexTypes(const TypeList& frontFirst);
  VertexTypes(std::initializer_list<Entry> frontFirst) : VertexTypes(TypeList(frontFirst)) {}

  // The new pair is searched first / last.
  void pushFront(const std::string& name, const DTypeTerm& type);
  void pushBack(const std::string& name, const DTypeTerm& type);
  void popBack();

  // The first type paired with the name, or null.
  const DTypeTerm* find(const std::string& name) const;
  TypeList list() const;

  std::deque<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::deque<Entry>::const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }

 private:
  std::deque<Entry> entries_;
  // Entry i of entries_ has the ordinal first_ + i; the index holds, per name, the
  // ordinal of its first entry.
  int64_t first_ = 0;
  std::unordered_map<std::string, int64_t> firstOf_;
};

// The first type paired with the name; a missing name ends the run.
const DTypeTerm& lookupType(const std::string& name, const VertexTypes& types);

}  // namespace lumbra
