#pragma once
// Dependency lists: ordered, without duplicates, in order of first occurrence.
#include <algorithm>
#include <vector>

namespace lumbra {

template <class T>
std::vector<T> normalizeDeps(const std::vector<T>& items) {
  std::vector<T> out;
  for (const T& x : items)
    if (std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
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
