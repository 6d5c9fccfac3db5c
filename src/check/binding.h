#pragma once
// Bindings and dependency lists of the scope check: which binding of a name a node refers to.
#include <cstdint>
#include <string>
#include <vector>

#include "ast/lists.h"

namespace lumbra {

// A bound name: as written, the depth of the scope entry that bound it, and its new name.
struct Binding {
  std::string source;
  int64_t depth;
  std::string newName;
  bool operator==(const Binding&) const = default;
};

}  // namespace lumbra

template <>
struct std::hash<lumbra::Binding> {
  size_t operator()(const lumbra::Binding& b) const noexcept {
    const size_t h = std::hash<std::string>{}(b.newName);
    return h ^ (std::hash<std::string>{}(b.source) * 31 + std::hash<int64_t>{}(b.depth));
  }
};

namespace lumbra {

// The bindings a node refers to, without repeats, in order of first occurrence.
using Deps = std::vector<Binding>;

// A node rebuilt by the scope check, together with its dependency list.
template <class T>
struct Checked {
  T node;
  Deps deps;
};

// The union of binding lists written as a braced list of parts.
inline Deps normalizeDepsX(const std::vector<Deps>& lists) { return normalizeDepsX<Binding>(lists); }
// The bindings of depth below, respectively exactly, the given depth.
Deps getDepL(int64_t depth, const Deps& deps);
Deps getDepE(int64_t depth, const Deps& deps);
// The new names of the bindings, in list order (repeats of a spelling stay).
std::vector<std::string> newNamesOf(const Deps& deps);
// Textual form of bindings in messages: ("x",(3,"x_X41a")), or a list of those.
std::string showBinding(const Binding& b);
std::string showBindings(const Deps& deps);

}  // namespace lumbra
