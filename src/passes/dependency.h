#pragma once
// Dependency annotation: every node's depOf becomes the free names its subtree refers to,
// in order of first occurrence; every typeOf stays as it is.
#include <string>
#include <vector>

#include "ast/access.h"
#include "ast/tree.h"

#include "ast/lists.h"

namespace lumbra {

// Re-annotates the whole subtree. Instantiated for every node type except DRecordSpec and
// DType, which are never visited.
template <class T>
T computeDependency(const T& node);

using DepList = std::vector<std::string>;

// The union of name lists written as a braced list of parts.
inline DepList normalizeDepsX(const std::vector<DepList>& lists) {
  return normalizeDepsX<std::string>(lists);
}

// The node with its annotation's depOf replaced and its typeOf kept.
template <class T>
T setDep(DepList deps, const T& node) {
  return setData(Ann(DASTData{getType(node), std::move(deps)}), node);
}

}  // namespace lumbra
