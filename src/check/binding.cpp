/*
 * Selects bindings by scope depth, extracts their new names and formats them for messages. The
 * functions work on copies and keep the order of the input list.
 */
#include "check/binding.h"

#include <algorithm>
#include <utility>

#include "ast/show.h"

namespace lumbra {

namespace {

// Nested pairs make the generic show print the form ("x",(3,"x_X41a")).
std::pair<std::string, std::pair<int64_t, std::string>> shown(const Binding& b) {
  return {b.source, {b.depth, b.newName}};
}

}  // namespace


// Bindings made deeper than the given depth appear in neither this result nor that of getDepE.
Deps getDepL(int64_t depth, const Deps& deps) {
  Deps out;
  for (const Binding& b : deps)
    if (b.depth < depth) out.push_back(b);
  return out;
}

Deps getDepE(int64_t depth, const Deps& deps) {
  Deps out;
  for (const Binding& b : deps)
    if (b.depth == depth) out.push_back(b);
  return out;
}

std::vector<std::string> newNamesOf(const Deps& deps) {
  std::vector<std::string> out;
  for (const Binding& b : deps) out.push_back(b.newName);
  return out;
}

std::string showBinding(const Binding& b) { return show(shown(b)); }

std::string showBindings(const Deps& deps) {
  std::vector<std::pair<std::string, std::pair<int64_t, std::string>>> list;
  for (const Binding& b : deps) list.push_back(shown(b));
  return show(list);
}

}  // namespace lumbra
