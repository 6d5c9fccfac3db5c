/*
 * Pins the exact order that topologicalSort and depTopoSort return, not merely that users follow
 * their dependencies. The expected orders fit a sort that works from the back: it takes items that
 * nothing remaining uses and lists them in reverse of the order taken. One table of plain
 * dependency lists covers ties, repeats and cycles, and the later tests sort definitions by their
 * bindings. A cycle is reported through a flag, while a dependency that matches no item throws
 * InternalError.
 */
#include "check/order.h"

#include <gtest/gtest.h>

#include "ast/error.h"
#include "trees.h"

namespace lumbra {
namespace {

using test::defV;
using test::num;

// An item's index is its position in deps, so the inner lists name other items by position.
std::vector<int64_t> sortedIndices(const std::vector<std::vector<int64_t>>& deps, bool& allPlaced) {
  std::vector<TopoItem<std::string>> items;
  for (size_t i = 0; i < deps.size(); ++i)
    items.push_back({static_cast<int64_t>(i), deps[i], "item" + std::to_string(i)});
  auto [result, all] = topologicalSort(items);
  allPlaced = all;
  std::vector<int64_t> out;
  for (const auto& [index, payload] : result) {
    EXPECT_EQ(payload, "item" + std::to_string(index));
    out.push_back(index);
  }
  return out;
}

// For {{}, {}, {0}, {1}}, nothing uses 2 or 3. Taking 2 frees 0, which goes ahead of 3, and 3 then
// frees 1. Taken 2, 0, 3, 1, they are listed 1, 3, 0, 2.
TEST(TopologicalSort, OrdersAfterDependenciesWithTiesReversed) {
  const struct {
    const char* what;
    std::vector<std::vector<int64_t>> deps;
    std::vector<int64_t> order;
    bool allPlaced;
  } cases[] = {
      {"empty", {}, {}, true},
      {"unrelated items in reverse input order", {{}, {}, {}}, {2, 1, 0}, true},
      {"a chain", {{}, {0}, {1, 0}}, {0, 1, 2}, true},
      {"freed dependencies go ahead of waiting items", {{}, {}, {0}, {1}}, {1, 3, 0, 2}, true},
      {"a repeated dependency counts once", {{}, {0, 0}}, {0, 1}, true},
      {"and once for each item repeating it", {{}, {0, 0}, {0, 0}}, {0, 2, 1}, true},
      {"freed in the order of the taker's list, so taken in it", {{}, {}, {0, 1}}, {1, 0, 2}, true},
      {"two items on a cycle", {{1}, {0}}, {}, false},
      {"an item that uses itself", {{0}}, {}, false},
      {"items taken before a cycle stay in the result", {{1}, {0}, {}, {0}}, {3, 2}, false},
  };
  for (const auto& c : cases) {
    bool allPlaced = false;
    // This call also sets allPlaced, so it must come before the check of the flag.
    EXPECT_EQ(sortedIndices(c.deps, allPlaced), c.order) << c.what;
    EXPECT_EQ(allPlaced, c.allPlaced) << c.what;
  }
}

TEST(TopologicalSort, DependencyOutsideTheListIsInternal) {
  const std::vector<TopoItem<int>> items{{0, {1}, 0}};
  EXPECT_THROW(topologicalSort(items), InternalError);
}

TEST(DepTopoSort, EmptyAndSingleDefinition) {
  // The bare {} gives nothing to deduce the node type from, so it is spelled out.
  EXPECT_TRUE(depTopoSort<DSmplDef>(3, {}).empty());
  const std::vector<Checked<DSmplDef>> one{{defV("a", {}, num(1)), {}}};
  const auto sorted = depTopoSort(3, one);
  ASSERT_EQ(sorted.size(), 1u);
  EXPECT_EQ(sorted[0].node, one[0].node);
}

TEST(DepTopoSort, OnlyBindingsOfTheSiblingDepthCount) {
  // b uses a (same depth) and an outer binding of the same spelling as c at another depth.
  const std::vector<Checked<DSmplDef>> defs{
      {defV("b", {}, num(1)), {{"a", 3, "a"}, {"c", 2, "c"}}},
      {defV("a", {}, num(1)), {}},
      {defV("c", {}, num(1)), {}},
  };
  // Taking b frees a, which goes ahead of the waiting c: taken b, a, c, listed c, a, b.
  std::vector<std::string> order;
  for (const auto& d : depTopoSort(3, defs)) order.push_back(getName(d.node));
  EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b"}));
}

TEST(DepTopoSort, BindingOfNoSiblingIsInternal) {
  const std::vector<Checked<DSmplDef>> defs{{defV("a", {}, num(1)), {{"z", 3, "z_X1"}}}};
  try {
    depTopoSort(3, defs);
    // Without this the test would pass when nothing is thrown.
    FAIL() << "no error";
  } catch (const InternalError& e) {
    EXPECT_EQ(std::string(e.what()),
              "internal error: Something wrong: [[\"a\"]] -- (\"z\",(3,\"z_X1\"))");
  }
}

}  // namespace
}  // namespace lumbra
