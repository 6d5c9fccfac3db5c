#pragma once
// Dependency lists: ordered, without duplicates, in order of first occurrence.
#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

namespace lumbra {

// Short lists are scanned; long ones (a let with thousands of locals) go through a hash
// set, so that the work grows with the list, not with its square.
template <class T>
std::vector<T> normalizeDeps(const std::vector<T>& items) {
  std::vector<T> out;
  if (items.size() <= 32) {
    for (const T& x : items)
      if (std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
    return out;
  }
  const auto hash = [](const T* x) { return std::hash<T>{}(*x); };
  const auto equal = [](const T* a, const T* b) { return *a == *b; };
  std::unordered_set<const T*, decltype(hash), decltype(equal)> seen(items.size(), hash, equal);
  for (const T& x : items)
    if (seen.insert(&x).second) out.push_back(x);
  return out;
}

// The concatenation of the lists, made distinct; the union that keeps the order.
template <class T>
std::vector<T> normalizeDepsX(const std::vector<std::vector<T>>& lists) {
  std::vector<T> all;
  for (const std::vector<T>& l : lists) all.insert(all.end(), l.begin(), l.end());
  return normalizeDeps(all);
}

}  // namespace lumbra
