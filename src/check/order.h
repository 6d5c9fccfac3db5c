#pragma once
// Ordering of definitions so that each comes after the definitions it uses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ast/access.h"
#include "check/binding.h"

namespace lumbra {

// An item to order: its position in the item list, the positions it depends on, its payload.
template <class T>
struct TopoItem {
  int64_t index;
  std::vector<int64_t> deps;
  T payload;
};

// The positions of the placed items, each after everything it depends on (unrelated items
// in reverse input order), and whether every item was placed (false on a cycle).
std::pair<std::vector<size_t>, bool> topologicalOrder(const std::vector<std::vector<int64_t>>& deps);

template <class T>
std::pair<std::vector<std::pair<int64_t, T>>, bool> topologicalSort(
    const std::vector<TopoItem<T>>& items) {
  std::vector<std::vector<int64_t>> deps;
  for (const TopoItem<T>& item : items) deps.push_back(item.deps);
  auto [order, allPlaced] = topologicalOrder(deps);
  std::vector<std::pair<int64_t, T>> result;
  for (size_t pos : order) result.emplace_back(items[pos].index, items[pos].payload);
  return {std::move(result), allPlaced};
}

// The order of renamed sibling definitions (their name lists and dependency lists) by the
// bindings of the siblings' own depth; a cycle among them is a user error.
std::vector<size_t> depTopoOrder(int64_t depth, const std::vector<std::vector<std::string>>& names,
                                 const std::vector<Deps>& deps);

template <class Def>
std::vector<Checked<Def>> depTopoSort(int64_t depth, const std::vector<Checked<Def>>& defs) {
  std::vector<std::vector<std::string>> names;
  std::vector<Deps> deps;
  for (const Checked<Def>& d : defs) {
    names.push_back(getNames(d.node));
    deps.push_back(d.deps);
  }
  std::vector<Checked<Def>> out;
  for (size_t pos : depTopoOrder(depth, names, deps)) out.push_back(defs[pos]);
  return out;
}

}  // namespace lumbra
