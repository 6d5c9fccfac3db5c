#pragma once
// Dependency annotation: every node's depOf becomes the free names its subtree refers to,
// in order of first occurrence; every typeOf stays as it is.
#include <string>
#include <vector>

#include "ast/access.h"
#include "ast/tree.h"

namespace lumbra {

// Re-annotates the whole subtree. Instantiated for every node type except DRecordSpec and
// DType, which are never visited.
template <class T>
T computeDependency(const T& node);

using DepList = std::vector<std::string>;

// The list without repeated names, first occurrences kept in their order.
DepList normalizeDeps(const DepList& names);
// The union of the lists: the names of the first, then the new names of the second, ...
DepList normalizeDepsX(const std::vector<DepList>& lists);

// The node with its annotation's depOf replaced and its typeOf kept.
template <class T>
T setDep(const DepList& deps, const T& node) {
  return setData(Ann(DASTData{getType(node), deps}), node);
}

}  // namespace lumbra
