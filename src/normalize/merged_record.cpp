/*
 * Stores vertex types in a deque that grows at both ends, with an index from name to ordinal, so
 * that lookupType finds the frontmost type of a name without scanning.
 */
#include "normalize/merged_record.h"

#include "ast/error.h"
#include "ast/show.h"

namespace lumbra {

VertexTypes::VertexTypes(const TypeList& frontFirst) {
  for (const auto& [name, type] : frontFirst) pushBack(name, type);
}

void VertexTypes::pushFront(const std::string& name, const DTypeTerm& type) {
  entries_.emplace_front(name, type);
  --first_;
  // Overwrites, since the new front entry now comes first for its name. Ordinals already stored
  // stay valid: with entries at 0 and 1, the new one gets -1 and position is ordinal + 1.
  firstOf_[name] = first_;
}

void VertexTypes::pushBack(const std::string& name, const DTypeTerm& type) {
  entries_.emplace_back(name, type);
  firstOf_.emplace(name, first_ + static_cast<int64_t>(entries_.size()) - 1);
}

void VertexTypes::popBack() {
  const int64_t last = first_ + static_cast<int64_t>(entries_.size()) - 1;
  const auto it = firstOf_.find(entries_.back().first);
  // An earlier entry of the same name keeps its index. The list must not be empty.
  if (it != firstOf_.end() && it->second == last) firstOf_.erase(it);
  entries_.pop_back();
}

const DTypeTerm* VertexTypes::find(const std::string& name) const {
  const auto it = firstOf_.find(name);
  if (it == firstOf_.end()) return nullptr;
  return &entries_[static_cast<size_t>(it->second - first_)].second;
}

TypeList VertexTypes::list() const { return TypeList(entries_.begin(), entries_.end()); }

const DTypeTerm& lookupType(const std::string& name, const VertexTypes& types) {
  if (const DTypeTerm* t = types.find(name)) return *t;
  throw UserError("why? " + name + " is not found in " + show(types.list()));
}

}  // namespace lumbra
