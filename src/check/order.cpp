#include "check/order.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>

#include "ast/error.h"
#include "ast/show.h"

namespace lumbra {

// Items are taken from the front of the ready list and put at the front of the result, so the
// result lists every item after its dependencies. When an item is taken, those of its
// dependencies that no remaining item needs go to the front of the ready list, in the order
// in which they stand in its list.
std::pair<std::vector<size_t>, bool> topologicalOrder(const std::vector<std::vector<int64_t>>& deps) {
  const size_t n = deps.size();
  std::vector<std::vector<size_t>> distinct(n);
  std::vector<int64_t> dependents(n, 0);
  // lastUser[d] is the last item whose list has named d, so that a repeat within one list
  // is found without scanning it.
  std::vector<size_t> lastUser(n, n);
  for (size_t i = 0; i < n; ++i) {
    for (int64_t x : deps[i]) {
      if (x < 0 || static_cast<size_t>(x) >= n)
        throw InternalError("topologicalSort: dependency index " + std::to_string(x) +
                            " outside a list of " + std::to_string(n) + " items");
      const size_t pos = static_cast<size_t>(x);
      if (lastUser[pos] == i) continue;
      lastUser[pos] = i;
      distinct[i].push_back(pos);
      ++dependents[pos];
    }
  }

  std::deque<size_t> ready;
  for (size_t i = 0; i < n; ++i)
    if (dependents[i] == 0) ready.push_back(i);

  std::deque<size_t> result;
  while (!ready.empty()) {
    const size_t r = ready.front();
    ready.pop_front();
    result.push_front(r);
    for (auto it = distinct[r].rbegin(); it != distinct[r].rend(); ++it) {
      if (dependents[*it] == 1) ready.push_front(*it);
      --dependents[*it];
    }
  }

  const bool allPlaced =
      std::all_of(dependents.begin(), dependents.end(), [](int64_t c) { return c == 0; });
  return {std::vector<size_t>(result.begin(), result.end()), allPlaced};
}

std::vector<size_t> depTopoOrder(int64_t depth, const std::vector<std::vector<std::string>>& names,
                                 const std::vector<Deps>& deps) {
  std::unordered_map<std::string, int64_t> owners;  // each name's first sibling
  for (size_t i = 0; i < names.size(); ++i)
    for (const std::string& n : names[i]) owners.emplace(n, static_cast<int64_t>(i));
  std::vector<std::vector<int64_t>> indices(deps.size());
  for (size_t i = 0; i < deps.size(); ++i) {
    for (const Binding& b : getDepE(depth, deps[i])) {
      const auto owner = owners.find(b.newName);
      // Every binding of the siblings' depth was made for one of the siblings.
      if (owner == owners.end())
        throw InternalError("Something wrong: " + show(names) + " -- " + showBinding(b));
      indices[i].push_back(owner->second);
    }
  }
  auto [order, allPlaced] = topologicalOrder(indices);
  if (!allPlaced) throw UserError("circular dependency among " + show(names));
  return order;
}

}  // namespace lumbra
